// The matcher classes behind the ASTMatch factories.
#pragma once

#include "SQL/ASTMatch.h"

namespace ASTMatcherImpl {

using ASTMatch::Matcher;
using ASTMatch::MatcherList;
using ASTMatch::MatcherPtr;
using ASTMatch::MatchVisitor;

class Nary : public Matcher {
public:
    explicit Nary(MatcherList parts) : parts(std::move(parts)) {}

protected:
    MatcherList parts;  // owned matchers, in order
};

// Every part matches (tried in order); no parts: matches.
class And : public Nary {
public:
    using Nary::Nary;
    bool matches(Syntax* node, MatchVisitor& visitor) override;
};

// Some part matches (tried in order); no parts: fails.
class Or : public Nary {
public:
    using Nary::Nary;
    bool matches(Syntax* node, MatchVisitor& visitor) override;
};

class NodeType : public Matcher {
public:
    explicit NodeType(std::vector<SyntaxType> types) : types(std::move(types)) {}
    bool matches(Syntax* node, MatchVisitor& visitor) override;

private:
    std::vector<SyntaxType> types;  // accepted kinds, scanned in order
};

class MatchSyntaxCategory : public Matcher {
public:
    explicit MatchSyntaxCategory(int32_t category) : category(category) {}
    bool matches(Syntax* node, MatchVisitor& visitor) override;

private:
    int32_t category;  // the category a node must have
};

class SemanticPredicate : public Matcher {
public:
    explicit SemanticPredicate(ASTMatch::SemanticPredicateFunction predicate)
        : predicate(predicate) {}
    bool matches(Syntax* node, MatchVisitor& visitor) override;

private:
    ASTMatch::SemanticPredicateFunction predicate;  // the test on a non-null node
};

class ChildMatches : public Matcher {
public:
    ChildMatches(int32_t index, MatcherPtr inner) : index(index), inner(std::move(inner)) {}
    bool matches(Syntax* node, MatchVisitor& visitor) override;

private:
    int32_t index;     // child slot tested
    MatcherPtr inner;  // test of that child
};

class Not : public Matcher {
public:
    explicit Not(MatcherPtr inner) : inner(std::move(inner)) {}
    bool matches(Syntax* node, MatchVisitor& visitor) override;

private:
    MatcherPtr inner;  // must fail; its captures stay
};

class Find : public Matcher {
public:
    Find(ASTMatch::FindOptions options, MatcherPtr inner)
        : options(options), inner(std::move(inner)) {}
    bool matches(Syntax* node, MatchVisitor& visitor) override;

private:
    void search(Syntax* node, bool isStart, int depth, MatchVisitor& visitor, bool& found);

    ASTMatch::FindOptions options;  // what to visit and when to stop
    MatcherPtr inner;               // the test applied to visited nodes
};

class HasCount : public Matcher {
public:
    explicit HasCount(int32_t count) : count(count) {}
    bool matches(Syntax* node, MatchVisitor& visitor) override;

private:
    int32_t count;  // required number of child slots
};

class IsIdentical : public Matcher {
public:
    explicit IsIdentical(Syntax* node) : node(node) {}
    bool matches(Syntax* candidate, MatchVisitor& visitor) override;

private:
    Syntax* node;  // the node sought (not owned)
};

class LastChild : public Matcher {
public:
    explicit LastChild(MatcherPtr inner) : inner(std::move(inner)) {}
    bool matches(Syntax* node, MatchVisitor& visitor) override;

private:
    MatcherPtr inner;  // test of the last child
};

class MatchesSymbol : public Matcher {
public:
    explicit MatchesSymbol(RefPtr<Symbol> symbol) : symbol(std::move(symbol)) {}
    bool matches(Syntax* node, MatchVisitor& visitor) override;

private:
    RefPtr<Symbol> symbol;  // the name a Name node must equal
};

class IsNull : public Matcher {
public:
    bool matches(Syntax* node, MatchVisitor& visitor) override;
};

class Always : public Matcher {
public:
    bool matches(Syntax* node, MatchVisitor& visitor) override;
};

class HasOptionalChild : public Matcher {
public:
    explicit HasOptionalChild(int32_t index) : index(index) {}
    bool matches(Syntax* node, MatchVisitor& visitor) override;

private:
    int32_t index;  // slot that must exist (it may be empty)
};

}  // namespace ASTMatcherImpl
