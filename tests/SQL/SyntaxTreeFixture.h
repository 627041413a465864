// Builds small syntax trees for tests and deletes every node it made.
#pragma once

#include <memory>
#include <vector>

#include "SQL/Syntax.h"

class SyntaxTreeFixture {
public:
    ~SyntaxTreeFixture() {
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
            delete *it;
    }

    Syntax* node(SyntaxType type, std::vector<Syntax*> children = {}) {
        Syntax* made = own(new Syntax(type));
        for (Syntax* child : children)
            made->addChild(child);
        return made;
    }

    Syntax* name(const char* text, int32_t collation = 2) {
        return own(new Syntax(SyntaxType::Name, Symbol::create(text, collation)));
    }

    Syntax* text(SyntaxType type, const char* value) { return own(new Syntax(type, value)); }

    Syntax* own(Syntax* made) {
        nodes.push_back(made);
        return made;
    }

private:
    std::vector<Syntax*> nodes;  // every node made, deleted last first
};
