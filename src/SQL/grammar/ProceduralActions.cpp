// Node builders of the trigger rules and the procedural statements.
#include "SQL/grammar/ProceduralActions.h"

#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"
#include "SQL/grammar/ActionHelpers.h"

namespace kelsql::parser {

Syntax* makeTrigger(SQLParse& parse, SyntaxType kind, const SourceRange& range,
                    const TriggerParts& parts, const SemanticValue* as, const Scanner& scanner) {
    // Slot order follows TriggerParts. Each part is set as given, null included.
    Syntax* trigger = parse.makeNodeWithSlots(kind, range, 6);
    trigger->setChild(0, parts.name);
    trigger->setChild(1, parts.target);
    trigger->setChild(2, parts.options);
    trigger->setChild(3, parts.language);
    trigger->setChild(4, parts.body);
    trigger->setChild(5, parts.level);
    // The rest of the input is captured only when an AS token was passed.
    if (as)
        captureRestOfInput(trigger, *as, scanner);
    return trigger;
}

TriggerParts externalTriggerParts(SQLParse& parse, Syntax* name, Syntax* target, Syntax* options,
                                  Syntax* language, Syntax* location) {
    // The body slot wraps the quoted location in a Location node. The level is fixed at
    // RowLevelTrigger.
    return {name,
            target,
            options,
            language,
            parse.makeNode1(SyntaxType::Location, emptyRange, location),
            parse.makeNode(SyntaxType::RowLevelTrigger, emptyRange)};
}

Syntax* makeAssignment(SQLParse& parse, const SourceRange& range, Syntax* targets, Syntax* value) {
    Syntax* assignment = parse.makeNode(SyntaxType::Assignment, range);
    // The children of the targets list go in directly, so targets a, b give Assignment(a, b,
    // value), with the value last.
    appendChildren(assignment, targets);
    assignment->addChild(value);
    return assignment;
}

Syntax* makeVariable(SQLParse& parse, Syntax* name, Syntax* type, const SourceRange& equals,
                     Syntax* value) {
    // Two separate Identifier nodes are built over the same name, so the initial Assignment does
    // not share a node with the Variable's first slot.
    Syntax* initial =
        parse.makeNode2(SyntaxType::Assignment, emptyRange,
                        parse.makeNode1(SyntaxType::Identifier, emptyRange, name), value);
    // With an initial value the Variable is ranged at the equals sign. Without one it gets
    // emptyRange.
    return parse.makeNode3(SyntaxType::Variable, equals,
                           parse.makeNode1(SyntaxType::Identifier, emptyRange, name), type,
                           initial);
}

Syntax* makeVariable(SQLParse& parse, Syntax* name, Syntax* type) {
    // No initial value: the third slot is null.
    return parse.makeNode3(SyntaxType::Variable, emptyRange,
                           parse.makeNode1(SyntaxType::Identifier, emptyRange, name), type,
                           nullptr);
}

Syntax* makeLoopBody(SQLParse& parse, Syntax* first, Syntax* rest) {
    // `first` becomes the first child, then the children of `rest` follow in one flat list.
    Syntax* body = parse.makeNode1(SyntaxType::Statement, emptyRange, first);
    appendChildren(body, rest);
    return body;
}

}  // namespace kelsql::parser
