#pragma once
// The data-access layer in one include.

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/script.h"
#include "platform/db/stored_proc.h"
#include "platform/db/string_list.h"
