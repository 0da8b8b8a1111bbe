// The nested-HTML tree of the announcer page.
#include "reports/html_tree.h"

#include <boost/make_shared.hpp>

// The text goes in unescaped, so the caller must already have made it valid HTML.
std::string CHTMLTreeLeaf::Render() const { return "<span>" + text + "</span>"; }

// The id appears as dotClick's argument and as the id of the children's div, so it must be unique
// on the page and free of quotes.
std::string CHTMLTreeBranch::Render() const {
    std::string sOut = "<div><span class='minus' onclick=\"dotClick(this, '" + id + "')\"></span>";
    sOut += "<span>&nbsp;&nbsp;" + text + "</span></div>";
    sOut += "<div id='" + id + "'><table cellspacing='0' cellpadding='0'>";
    for (const auto& pChild : children) {
        sOut += "<tr><td width='12'>&nbsp;</td><td width='12'>&nbsp;</td><td>";
        // A child branch renders its own subtree here, which gives the nesting.
        sOut += pChild->Render();
        sOut += "</td></tr>";
    }
    sOut += "</table></div>";
    return sOut;
}

void CHTMLTreeBranch::AddLeaf(const std::string& sText) { children.push_back(boost::make_shared<CHTMLTreeLeaf>(sText)); }

CHTMLTreeBranch* CHTMLTreeBranch::AddBranch(const std::string& sLabel, const std::string& sId) {
    auto pBranch = boost::make_shared<CHTMLTreeBranch>(sLabel, sId);
    children.push_back(pBranch);
    // The vector may move its pointers as it grows, but the branch itself stays put.
    return pBranch.get();
}
