// A collapsible tree written as nested HTML: leaves are spans, a branch is
// its expand button and label over a table of its children, each child
// indented by two 12-pixel cells.  The tree script "/tree.js" (dotClick)
// shows and hides a branch's children; "/tree.css" draws the button.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

class CHTMLTreeBase {
public:
    CHTMLTreeBase() = default;
    explicit CHTMLTreeBase(std::string sText) : text(std::move(sText)) {}
    virtual ~CHTMLTreeBase() = default;

    // The node as HTML; a bare node writes nothing.
    virtual std::string Render() const { return std::string(); }

    std::string text;  // the node's HTML
};

// A leaf: "<span>" + text + "</span>".
class CHTMLTreeLeaf : public CHTMLTreeBase {
public:
    explicit CHTMLTreeLeaf(std::string sText) : CHTMLTreeBase(std::move(sText)) {}
    std::string Render() const override;
};

// A branch: `text` is its label (HTML), `id` the DOM id of the element that
// holds its children.  Children are shared-owned and die with the branch.
class CHTMLTreeBranch : public CHTMLTreeBase {
public:
    CHTMLTreeBranch(std::string sLabel, std::string sId) : CHTMLTreeBase(std::move(sLabel)), id(std::move(sId)) {}
    std::string Render() const override;

    void AddLeaf(const std::string& sText);
    // The new branch, owned by this one; valid while this branch lives.
    CHTMLTreeBranch* AddBranch(const std::string& sLabel, const std::string& sId);

    std::vector<boost::shared_ptr<CHTMLTreeBase>> children;
    std::string id;
};
