// A small meet in memory with a way to call a page handler on it, and an
// application stand-in that counts what pages ask of the application
// (web/countingapp.h).
#pragma once

#include <string>
#include <vector>

#include "core/dbqueryfixture.h"
#include "web/appservices.h"
#include "web/countingapp.h"
#include "web/dispatcher.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

class CPageFixture : public CDbQueryFixture {
protected:
    CPageFixture() { SetApp(&m_app); }
    ~CPageFixture() override { SetApp(nullptr); }

    // Calls the handler with the arguments of a query text; returns the page
    // text, and the handler's result in *pResult when asked.
    std::string Run(PageHandler pHandler, const char* szQuery, std::string* pResult = nullptr) {
        CWebBuffer page;
        CWebParams args;
        std::vector<char> query(szQuery, szQuery + strlen(szQuery) + 1);
        args.ParseQuery(query.data());
        const char* szResult = pHandler(&page, &args, &m_db);
        if (pResult) *pResult = szResult ? szResult : "";
        return page.GetData() ? std::string(page.GetData()) : std::string();
    }

    CCountingApp m_app;
};
