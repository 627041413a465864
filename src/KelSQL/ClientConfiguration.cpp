// ClientConfiguration: kelsql's options from the configuration file and the command line.
#include "KelSQL/ClientConfiguration.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Configuration/OptionSlot.h"
#include "Foundation/Util.h"

const OptionEntry ClientOptions[ClientOptionCount + 1] = {
#define KELSQL_OPTION_ROW(id, name, help, standard, type, flags, member) \
    {name, help, standard, type, flags, Option##id, nullptr},
    KELSQL_OPTIONS(KELSQL_OPTION_ROW)
#undef KELSQL_OPTION_ROW
        {nullptr, nullptr, nullptr, 0, 0, 0, nullptr},
};

namespace {

constexpr OptionSlots<ClientConfiguration, ClientOptionCount> ClientSlots{{
#define KELSQL_OPTION_SLOT(id, name, help, standard, type, flags, member) \
    &ClientConfiguration::member,
    KELSQL_OPTIONS(KELSQL_OPTION_SLOT)
#undef KELSQL_OPTION_SLOT
}};

}  // namespace

ClientConfiguration::ClientConfiguration(Output output)
    : Configuration(ClientOptions), mBuildText(buildString()), mOutput(output) {
    setDefaults();
}

void ClientConfiguration::setValue(int id, const char* text) {
    // What a row does at once, before its value is stored.
    switch (id) {
    case OptionConfig:
        if (text)
            readFile(text);
        break;
    case OptionHelp:
    case OptionShortHelp:
        if (text)
            showUsage(mOutput.out);
        break;
    case OptionVersion:
        if (text)
            showVersion(mOutput.out, VersionWord);
        break;
    case OptionNoSemicolon:
        if (text)
            semicolonRequired = false;
        break;
    case OptionVerticalOutput:
        if (text)
            verticalOutput = true;
        break;
    case OptionShowPrompt:
        showPrompt = text && strcmp(text, "true") == 0;
        break;
    case OptionConnectionProperty:
        addProperty(text);
        break;
    default:
        break;
    }
    ClientSlots.store(*this, id, text);
}

void ClientConfiguration::addProperty(const char* text) {
    applyConnectionProperty(connectionProperties, text, PropertySpelling::First);
}

bool ClientConfiguration::hasProperty(const char* name) const {
    return connectionProperties.find(String(name)) != connectionProperties.end();
}

ConfigValue ClientConfiguration::getValue(int id) {
    // --version is asked for as the build it shows.
    if (id == OptionVersion)
        return ConfigValue::text(mBuildText);
    return ClientSlots.load(*this, id);
}

void ClientConfiguration::reportError(const char* text) {
    // Some message texts end with a line feed and some do not; one without
    // its own must not run into the next message.
    const size_t length = strlen(text);
    fprintf(mOutput.err, "%s%s", text, length > 0 && text[length - 1] == '\n' ? "" : "\n");
    runnable = false;
    failed = true;
}

void ClientConfiguration::readIfExists(const char* path) {
    if (Util::isReadable(path))
        setValue(OptionConfig, path);
}
