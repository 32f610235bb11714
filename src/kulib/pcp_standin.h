// The stand-in of the board's local processes: answers PCP requests the way
// the game relies on, in-process or from a small server on 127.0.0.1. It
// downloads nothing, applies no code and reboots nothing: a reset request only
// records the exit kind and ends the program.
#pragma once
#include <functional>
#include <string>

#include "kulib/pcp.h"

// Answers one request (wire text) as process p; returns the answer's wire text.
std::string pcp_standin_handle(PcpProcess p, const std::string& request_wire);
PcpMessage pcp_standin_answer(PcpProcess p, const PcpMessage& request);
void pcp_standin_reset();   // tests: forget stand-in state

// A loopback server. The handler gets one request's wire text and returns the
// bytes to send back (empty: close the link); the default is the stand-in.
using PcpHandler = std::function<std::string(const std::string& request_wire)>;
struct PcpServer;
// port 0 takes any free port. nullptr on failure.
PcpServer* pcp_server_start(PcpProcess p, PcpHandler handler = {}, int port = 0);
int pcp_server_port(const PcpServer* s);
// The process the server serves: a reset request is taken only from a link it
// holds. 0 (the default): from any link of this user.
void pcp_server_serve_pid(PcpServer* s, int pid);
void pcp_server_stop(PcpServer* s);
