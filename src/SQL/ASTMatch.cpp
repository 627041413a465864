// Composable matchers over syntax trees.
#include "SQL/ASTMatch.h"

#include "Foundation/Error.h"
#include "Foundation/SQLError.h"
#include "SQL/ASTMatcherImpl.h"
#include "SQL/StackGuard.h"

namespace ASTMatch {

// The first report of a name creates its entry. A name reported again is appended, so one name can
// hold several nodes.
void MatchAccumulator::found(std::string name, Syntax* node) {
    accumulator[std::move(name)].push_back(node);
}

bool MatchAccumulator::contains(const std::string& name) const {
    return accumulator.find(name) != accumulator.end();
}

const std::vector<Syntax*>& MatchAccumulator::getAll(const std::string& name) const {
    auto it = accumulator.find(name);
    PRECONDITION(it != accumulator.end());
    return it->second;
}

Syntax* MatchAccumulator::getSingle(const std::string& name) const {
    auto it = accumulator.find(name);
    // Requires exactly one node under the name. An absent name fails, and so does a name reported
    // twice.
    PRECONDITION(it != accumulator.end() && it->second.size() == 1);
    return it->second.front();
}

Syntax* MatchAccumulator::getOptional(const std::string& name) const {
    auto it = accumulator.find(name);
    // Returns null when the name is absent and the node when there is one. Two or more nodes fail
    // the precondition.
    PRECONDITION(it == accumulator.end() || it->second.size() < 2);
    return it == accumulator.end() ? nullptr : it->second.front();
}

bool Matcher::matches(Syntax* node) {
    // Any captures made during the match go to a NullMatcher and are dropped.
    NullMatcher discard;
    return matches(node, discard);
}

bool Matcher::reportMatch(bool matched, Syntax* node, MatchVisitor& visitor) const {
    // An unnamed matcher never reports. The node passed in is what gets captured, and for the
    // child matchers that is the child rather than the node being tested.
    if (matched && !name.empty())
        visitor.found(name, node);
    return matched;
}

MatcherPtr And(MatcherPtr first, MatcherPtr second) {
    return And(MatcherList{std::move(first), std::move(second)});
}

MatcherPtr And(MatcherPtr first, MatcherPtr second, MatcherPtr third) {
    return And(MatcherList{std::move(first), std::move(second), std::move(third)});
}

MatcherPtr And(MatcherList parts) {
    return std::make_shared<ASTMatcherImpl::And>(std::move(parts));
}

MatcherPtr Or(MatcherPtr first, MatcherPtr second) {
    return Or(MatcherList{std::move(first), std::move(second)});
}

MatcherPtr Or(MatcherList parts) {
    return std::make_shared<ASTMatcherImpl::Or>(std::move(parts));
}

MatcherPtr Not(MatcherPtr inner) {
    return std::make_shared<ASTMatcherImpl::Not>(std::move(inner));
}

MatcherPtr NodeType(SyntaxType type) {
    return NodeType(std::vector<SyntaxType>{type});
}

MatcherPtr NodeType(std::vector<SyntaxType> types) {
    return std::make_shared<ASTMatcherImpl::NodeType>(std::move(types));
}

MatcherPtr MatchSyntaxCategory(int32_t category) {
    return std::make_shared<ASTMatcherImpl::MatchSyntaxCategory>(category);
}

MatcherPtr SemanticPredicate(SemanticPredicateFunction predicate) {
    return std::make_shared<ASTMatcherImpl::SemanticPredicate>(predicate);
}

MatcherPtr ChildMatches(int32_t index, MatcherPtr inner) {
    return std::make_shared<ASTMatcherImpl::ChildMatches>(index, std::move(inner));
}

MatcherPtr Find(FindOptions options, MatcherPtr inner) {
    return std::make_shared<ASTMatcherImpl::Find>(options, std::move(inner));
}

MatcherPtr HasCount(int32_t count) {
    return std::make_shared<ASTMatcherImpl::HasCount>(count);
}

MatcherPtr IsIdentical(Syntax* node) {
    return std::make_shared<ASTMatcherImpl::IsIdentical>(node);
}

MatcherPtr LastChild(MatcherPtr inner) {
    return std::make_shared<ASTMatcherImpl::LastChild>(std::move(inner));
}

MatcherPtr MatchesSymbol(RefPtr<Symbol> symbol) {
    return std::make_shared<ASTMatcherImpl::MatchesSymbol>(std::move(symbol));
}

MatcherPtr IsNull() {
    return std::make_shared<ASTMatcherImpl::IsNull>();
}

MatcherPtr Always() {
    return std::make_shared<ASTMatcherImpl::Always>();
}

MatcherPtr HasOptionalChild(int32_t index) {
    return std::make_shared<ASTMatcherImpl::HasOptionalChild>(index);
}

// This sets the name on the matcher itself, so every pattern that holds the same pointer captures
// under that name.
MatcherPtr named(MatcherPtr matcher, std::string name) {
    matcher->setName(std::move(name));
    return matcher;
}

MatcherPtr ofType(SyntaxType type, MatcherPtr inner) {
    return And(NodeType(type), std::move(inner));
}

MatcherPtr onlyChild(MatcherPtr inner) {
    return And(HasCount(1), ChildMatches(0, std::move(inner)));
}

MatcherPtr firstChild(MatcherPtr inner) {
    return ChildMatches(0, std::move(inner));
}

MatcherPtr hasChild(int32_t index) {
    return ChildMatches(index, Not(IsNull()));
}

MatcherPtr optionalChild(int32_t index, MatcherPtr inner) {
    return ChildMatches(index, Or(IsNull(), std::move(inner)));
}

MatcherPtr findAll(MatcherPtr inner) {
    // all=1 with scope 0 tests the start node and every node below it, and it does not stop at the
    // first match.
    return Find(FindOptions{1, 0, 0}, std::move(inner));
}

MatcherPtr findChild(MatcherPtr inner) {
    // scope 1 tests only the direct children, and the search stops at the first child that
    // matches.
    return Find(FindOptions{0, 1, 0}, std::move(inner));
}

MatcherPtr allChildren(MatcherPtr inner) {
    // A node with no children, or a null node, finds nothing, so the Not matches. Captures made by
    // the inner matcher on children it tested are still reported.
    return Not(findChild(Not(std::move(inner))));
}

}  // namespace ASTMatch

namespace ASTMatcherImpl {

// And stops at the first part that fails. Captures already reported by earlier parts are not taken
// back.
bool And::matches(Syntax* node, MatchVisitor& visitor) {
    for (auto& part : parts)
        if (!part->matches(node, visitor))
            return false;
    return reportMatch(true, node, visitor);
}

// Later parts are never tried once one part matches, so their captures are never made.
bool Or::matches(Syntax* node, MatchVisitor& visitor) {
    for (auto& part : parts)
        if (part->matches(node, visitor))
            return reportMatch(true, node, visitor);
    return false;
}

// When the inner matcher fails, the node is reported under this matcher's own name.
bool Not::matches(Syntax* node, MatchVisitor& visitor) {
    return reportMatch(!inner->matches(node, visitor), node, visitor);
}

bool NodeType::matches(Syntax* node, MatchVisitor& visitor) {
    if (!node)
        return false;
    SyntaxType type = node->getType();
    for (SyntaxType accepted : types)
        if (accepted == type)
            return reportMatch(true, node, visitor);
    return false;
}

bool MatchSyntaxCategory::matches(Syntax* node, MatchVisitor& visitor) {
    return reportMatch(node && node->getCategory() == category, node, visitor);
}

bool SemanticPredicate::matches(Syntax* node, MatchVisitor& visitor) {
    return reportMatch(node && predicate(node), node, visitor);
}

// An index at or past the count fails. An empty slot passes null to the inner matcher, which is
// what lets IsNull accept a missing child.
bool ChildMatches::matches(Syntax* node, MatchVisitor& visitor) {
    if (!node || index >= node->getCount())
        return false;
    Syntax* child = node->getChild(index);
    return reportMatch(inner->matches(child, visitor), child, visitor);
}

bool HasCount::matches(Syntax* node, MatchVisitor& visitor) {
    return reportMatch(node && node->getCount() == count, node, visitor);
}

bool IsIdentical::matches(Syntax* candidate, MatchVisitor& visitor) {
    // A null candidate never matches, even when the node sought is null.
    return reportMatch(candidate && candidate == node, candidate, visitor);
}

bool LastChild::matches(Syntax* node, MatchVisitor& visitor) {
    if (!node || node->getCount() < 1)
        return false;
    Syntax* child = node->getLastChild();
    return reportMatch(inner->matches(child, visitor), child, visitor);
}

bool MatchesSymbol::matches(Syntax* node, MatchVisitor& visitor) {
    // The symbols are compared with operator== on the Symbol values, not by pointer.
    return reportMatch(node && node->getType() == SyntaxType::Name && *symbol == *node->getSymbol(),
                       node, visitor);
}

bool IsNull::matches(Syntax* node, MatchVisitor& visitor) {
    // A match always reports null as the captured node.
    return reportMatch(node == nullptr, nullptr, visitor);
}

bool Always::matches(Syntax* node, MatchVisitor& visitor) {
    return reportMatch(true, node, visitor);
}

bool HasOptionalChild::matches(Syntax* node, MatchVisitor& visitor) {
    if (!node || index >= node->getCount())
        return false;
    // The slot only has to exist, and the node reported is the child itself, which may be null.
    return reportMatch(true, node->getChild(index), visitor);
}

bool Find::matches(Syntax* node, MatchVisitor& visitor) {
    bool found = false;
    // found is shared by the whole recursion and is set by the first match anywhere in the
    // subtree.
    search(node, true, 0, visitor, found);
    return found;
}

void Find::search(Syntax* node, bool isStart, int depth, MatchVisitor& visitor, bool& found) {
    // The stack is checked once every 100 levels rather than at each level.
    if (depth % 100 == 0)
        checkStackDepth();
    // This also applies to the start node: a derived table at the start gives no match at all.
    if (options.skipDerivedTables && node && node->getType() == SyntaxType::DerivedTable)
        return;
    // The start node is tested only with scope 0. Scopes 1 and 2 test its descendants alone.
    if (!isStart || options.scope == 0) {
        if (inner->matches(node, visitor)) {
            // Each match is reported under Find's own name, so a named Find with all=1 can capture
            // several nodes.
            reportMatch(true, node, visitor);
            found = true;
        }
    }
    // (scope & ~2) is 0 for scopes 0 and 2, so those descend through every level. Scope 1 gives 1,
    // so only the start node is entered, and only its children are tested.
    bool enter = node && (isStart || (options.scope & ~2) == 0);
    if (!enter)
        return;
    int count = node->getCount();
    // Unless all is 1, the first match stops the loop at every level, so no siblings after it are
    // searched.
    for (int i = 0; i < count && (!found || options.all == 1); ++i)
        search(node->getChild(i), false, depth + 1, visitor, found);
}

}  // namespace ASTMatcherImpl
