// The program's route tables: every page path and its handler.
#pragma once

struct SRouteTables;

const SRouteTables& GetRouteTables();
