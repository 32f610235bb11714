// What the program keeps of the host: the libraries below it (Mesa, the audio client) are
// told to keep their files under the storage root, and the root itself is claimed once.
#pragma once
#include <string>

// The storage root is the program's to use when it carries the program's mark, or holds
// only names the program makes itself (the drive-letter folders, "board", "dbg", "ram",
// "capture", "host"; it then gets the mark); with `adopt` any root is taken and marked.
// On refusal *why names what was found.
bool plat_storage_root_claim(const std::string& root, bool adopt, std::string* why);
// Takes the root for this process alone (a lock on its mark, held until the process
// ends); false when another program holds it. Call after plat_storage_root_claim.
bool plat_storage_root_lock(const std::string& root, std::string* why);
// The mark's file name, directly in the root.
const char* plat_storage_root_mark_name();

// Mesa's shader cache and the audio client's configuration, runtime and state folders go
// to <root>/host/ (a variable the operator set stays as it is). A running audio server of
// the user is still reached; none is started for the program. Call before SDL starts.
void plat_keep_library_files_under(const std::string& root);
