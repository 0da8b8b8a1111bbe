// The nested-HTML tree: exact markup of a leaf, a bare node and a branch of
// two levels, and that the nodes die with their root.
#include "reports/html_tree.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

// Builds trees by hand and compares the whole rendered string, so a changed quote or space fails a
// test. A branch's markup nests its children's, which lets the expected text be put together from
// the same pieces. The second test watches the nodes through weak pointers while the root goes out
// of scope.
TEST(HtmlTreeTest, NodesRenderTheirMarkup) {
    EXPECT_EQ(CHTMLTreeBase().Render(), "");
    EXPECT_EQ(CHTMLTreeBase("<b>x</b>").Render(), "");
    EXPECT_EQ(CHTMLTreeLeaf("1) Shot Put").Render(), "<span>1) Shot Put</span>");

    CHTMLTreeBranch root("<b>Session</b>", "sess");
    root.AddLeaf("a");
    CHTMLTreeBranch* pKind = root.AddBranch("Kind", "k");
    pKind->AddLeaf("b");
    // Two spacer cells and the opened content cell. The expected strings add the child's markup
    // and close the cell and row themselves.
    const std::string sRow = "<tr><td width='12'>&nbsp;</td><td width='12'>&nbsp;</td><td>";
    const std::string sInner = "<div><span class='minus' onclick=\"dotClick(this, 'k')\"></span>"
                               "<span>&nbsp;&nbsp;Kind</span></div><div id='k'><table cellspacing='0' cellpadding='0'>" +
                               sRow + "<span>b</span></td></tr></table></div>";
    EXPECT_EQ(pKind->Render(), sInner);
    EXPECT_EQ(root.Render(),
              "<div><span class='minus' onclick=\"dotClick(this, 'sess')\"></span>"
              "<span>&nbsp;&nbsp;<b>Session</b></span></div><div id='sess'><table cellspacing='0' cellpadding='0'>" +
                  sRow + "<span>a</span></td></tr>" + sRow + sInner + "</td></tr></table></div>");
    // With no children the titled div and its table are still written, so the id given to dotClick
    // names an element that exists.
    EXPECT_EQ(CHTMLTreeBranch("Empty", "e").Render(),
              "<div><span class='minus' onclick=\"dotClick(this, 'e')\"></span><span>&nbsp;&nbsp;Empty</span></div>"
              "<div id='e'><table cellspacing='0' cellpadding='0'></table></div>");
}

TEST(HtmlTreeTest, EveryNodeDiesWithItsRoot) {
    boost::weak_ptr<CHTMLTreeBase> pLeaf, pBranch, pDeepLeaf;
    {
        auto pRoot = boost::make_shared<CHTMLTreeBranch>("root", "r");
        CHTMLTreeBranch* pKind = pRoot->AddBranch("kind", "k");
        pKind->AddLeaf("deep");
        pRoot->AddLeaf("leaf");
        // Children stand in the order they were added: the branch at 0, the leaf at 1.
        pBranch = pRoot->children[0];
        pLeaf = pRoot->children[1];
        pDeepLeaf = pKind->children[0];
        // An unassigned weak pointer also reads as expired, so this shows the deep leaf was alive
        // before the block ended.
        EXPECT_FALSE(pDeepLeaf.expired());
    }
    EXPECT_TRUE(pLeaf.expired());
    EXPECT_TRUE(pBranch.expired());
    EXPECT_TRUE(pDeepLeaf.expired());
}
