#pragma once
// Log categories the kelsql session writes its debug and warning lines in.

// Index of "sql" in the logging facility's category names.
constexpr int LogCategorySql = 14;
// Index of "net", where failed server look-ups are reported.
constexpr int LogCategoryNet = 4;
