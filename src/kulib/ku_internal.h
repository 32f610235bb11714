// Shared between kulib's own files only.
#pragma once
#include "platform/board.h"

bool ku_mem_open(BoardMem mem);
void ku_credit_test_reset();
void ku_procs_test_reset();
