// Composable patterns over syntax trees. A pattern is a tree of matchers:
// leaves test one property of one node, composites combine others, descend
// to a child or search a subtree. A match answers yes or no and reports named
// captures to a visitor on the way.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/RefPtr.h"
#include "SQL/Symbol.h"
#include "SQL/Syntax.h"

namespace ASTMatch {

// Receiver of captures.
class MatchVisitor {
public:
    virtual ~MatchVisitor() = default;
    // A capture: the matcher's name and the node it reports (may be null).
    virtual void found(std::string name, Syntax* node) = 0;
};

// Discards every capture.
class NullMatcher : public MatchVisitor {
public:
    void found(std::string, Syntax*) override {}
};

// Collects captures by name, in the order they were reported; never removes any.
class MatchAccumulator : public MatchVisitor {
public:
    void found(std::string name, Syntax* node) override;

    bool contains(const std::string& name) const;
    // Preconditions fail with SqlCode::InternalError when the name has too few or too many nodes.
    const std::vector<Syntax*>& getAll(const std::string& name) const;
    Syntax* getSingle(const std::string& name) const;
    Syntax* getOptional(const std::string& name) const;

private:
    std::map<std::string, std::vector<Syntax*>>
        accumulator;  // capture name -> nodes in report order
};

class Matcher {
public:
    virtual ~Matcher() = default;
    // The match with captures discarded.
    bool matches(Syntax* node);
    virtual bool matches(Syntax* node, MatchVisitor& visitor) = 0;

    const std::string& getName() const noexcept { return name; }
    void setName(std::string newName) { name = std::move(newName); }

protected:
    // Reports the node under the matcher's name when matched and named; returns matched.
    bool reportMatch(bool matched, Syntax* node, MatchVisitor& visitor) const;

private:
    std::string name;  // capture name; empty captures nothing
};

using MatcherPtr = std::shared_ptr<Matcher>;
using MatcherList = std::vector<MatcherPtr>;

// Search options of Find.
struct FindOptions {
    int32_t all = 0;    // 1: report every match; otherwise stop at the first
    int32_t scope = 0;  // 0: start node and below; 1: its children only; 2: below it, not itself
    int32_t skipDerivedTables = 0;  // non-zero: DerivedTable nodes are neither tested nor entered
};

using SemanticPredicateFunction = bool (*)(Syntax* node);

// Factories: each returns a new matcher with an empty name.
MatcherPtr And(MatcherPtr first, MatcherPtr second);
MatcherPtr And(MatcherPtr first, MatcherPtr second, MatcherPtr third);
MatcherPtr And(MatcherList parts);
MatcherPtr Or(MatcherPtr first, MatcherPtr second);
MatcherPtr Or(MatcherList parts);
MatcherPtr Not(MatcherPtr inner);
MatcherPtr NodeType(SyntaxType type);
MatcherPtr NodeType(std::vector<SyntaxType> types);
MatcherPtr MatchSyntaxCategory(int32_t category);
MatcherPtr SemanticPredicate(SemanticPredicateFunction predicate);
MatcherPtr ChildMatches(int32_t index, MatcherPtr inner);
MatcherPtr Find(FindOptions options, MatcherPtr inner);
MatcherPtr HasCount(int32_t count);
MatcherPtr IsIdentical(Syntax* node);
MatcherPtr LastChild(MatcherPtr inner);
MatcherPtr MatchesSymbol(RefPtr<Symbol> symbol);
MatcherPtr IsNull();
MatcherPtr Always();
MatcherPtr HasOptionalChild(int32_t index);

// Gives the matcher a capture name and returns it.
MatcherPtr named(MatcherPtr matcher, std::string name);

// Compositions.
MatcherPtr ofType(SyntaxType type, MatcherPtr inner);  // And(NodeType(type), inner)
MatcherPtr onlyChild(MatcherPtr inner);                // And(HasCount(1), ChildMatches(0, inner))
MatcherPtr firstChild(MatcherPtr inner);               // ChildMatches(0, inner)
MatcherPtr hasChild(int32_t index);                    // ChildMatches(index, Not(IsNull))
MatcherPtr optionalChild(int32_t index,
                         MatcherPtr inner);  // ChildMatches(index, Or(IsNull, inner))
MatcherPtr findAll(MatcherPtr inner);        // every match in the whole subtree
MatcherPtr findChild(MatcherPtr inner);      // the first child that matches
MatcherPtr allChildren(MatcherPtr inner);    // no child fails inner

}  // namespace ASTMatch
