// --connection-property texts into the property map both programs keep, with
// the spelling each keeps for a name given again in another letter case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Configuration/PropertyNames.h"

namespace {

std::string listed(const PropertyMap& properties) {
    std::string text;
    for (const auto& [name, value] : properties)
        text += std::string(name) + "=" + std::string(value) + ";";
    return text;
}

TEST(ConnectionPropertyTest, TextsEnterTheMap) {
    const struct {
        PropertySpelling spelling;
        std::vector<const char*> texts;
        std::string expected;
    } cases[] = {
        {PropertySpelling::First, {"a=b=c", "flag", "=x", "e="}, "=x;a=b=c;e=;flag=flag;"},
        {PropertySpelling::First, {"TimeZone=UTC", "timezone=CET"}, "TimeZone=CET;"},
        {PropertySpelling::Last, {"TimeZone=UTC", "timezone=CET"}, "timezone=CET;"},
        // Names are ordered with letters upper-cased: '_' (0x5F) after 'Z'.
        {PropertySpelling::Last, {"a_b=1", "AZ=2", "x"}, "AZ=2;a_b=1;x=x;"},
        {PropertySpelling::Last, {"a=1", nullptr, "b=2"}, "b=2;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        PropertyMap properties;
        for (const char* text : c.texts)
            applyConnectionProperty(properties, text, c.spelling);
        EXPECT_EQ(listed(properties), c.expected);
    }
}

}  // namespace
