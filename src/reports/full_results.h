// The full results export "/FullResults.txt": the whole meet as "|"-separated
// records, the text the results upload sends to the maker's site.
#pragma once

class CDatabase;
class CLock;
class CWebBuffer;
class CWebParams;

// GET "/FullResults.txt".  Also called off a request thread with a fresh
// buffer and no arguments (the results upload).
const char* OnGetFullResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);

// Writes the whole export into pPage.
void WriteFullResults(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock);
