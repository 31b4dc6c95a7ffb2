// SPDX-License-Identifier: MIT
#pragma once

namespace kovalt::standin {

class Database;

//! Creates every table the stand-in uses (idempotent).
void createSchema(Database& db);

} // namespace kovalt::standin
