// The PostgreSQL backend of the report store, for several ncserver processes sharing one database.
#pragma once

#include "server/store/NcStore.h"

#include <memory>
#include <string>

// strUrl: a libpq connection string, normally "postgresql://user:password@host:port/database" (a Unix
// socket folder goes in "?host=/path"). The store is safe to use from many threads: each call borrows one
// connection of a small pool. Null with *pError set when the database cannot be reached.
std::unique_ptr<INcStore> NcOpenPostgresStore(const std::string& strUrl, std::string* pError);
