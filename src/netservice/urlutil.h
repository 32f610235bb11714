// Taking apart and rebuilding the title-server URL that the authentication hands out:
// the "ping" query parameter, the port and the query. Independent of the HTTP
// client's own splitting, which splits differently.
#pragma once
#include <string>

// Returns the port (at most 65535) or -1 when the URL names none. Outputs may be null.
int url_split(std::string* scheme, std::string* host, const std::string& url, std::string* port_text,
              std::string* path, std::string* query);
const char* url_set_port(unsigned port, std::string* result, const std::string& url);
char* url_set_port_c(char* out, const char* url, unsigned port);  // out: 128 bytes
int url_strip_port(std::string* result, const std::string& url);
int url_strip_port_c(char* out, const char* url);                  // out: 129 bytes
const char* url_add_param(const std::string& value, const std::string& key, std::string* result,
                          const std::string& url);
char* url_add_ping_c(const char* value, char* out, const char* url);  // out: 128 bytes
bool url_strip_query(std::string* query, std::string* result, const std::string& url);
bool url_strip_query_c(char* out, const char* url);                 // out: 129 bytes
bool url_get_param(const std::string& key, std::string* value, const std::string& url);
bool url_get_ping_c(char* out, const char* url);                    // out: 6 bytes
