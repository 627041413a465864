// ClientConfiguration: kelsql's options from the configuration file and the command line.
#include "KelSQL/ClientConfiguration.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Foundation/Util.h"

const OptionEntry ClientOptions[ClientOptionCount + 1] = {
#define KELSQL_OPTION_ROW(id, name, help, standard, type, flags) \
    {name, help, standard, type, flags, Option##id, nullptr},
    KELSQL_OPTIONS(KELSQL_OPTION_ROW)
#undef KELSQL_OPTION_ROW
        {nullptr, nullptr, nullptr, 0, 0, 0, nullptr},
};

ClientConfiguration::ClientConfiguration(Output output)
    : Configuration(ClientOptions), mBuildText(buildString()), mOutput(output) {
    setDefaults();
}

void ClientConfiguration::setValue(int id, const char* text) {
    if (text) {
        switch (id) {
        case OptionConfig:
            readFile(text);
            break;
        case OptionHelp:
        case OptionShortHelp:
            printUsage(mOutput.out, nullptr, false);
            runnable = false;
            break;
        case OptionVersion:
            printVersion(mOutput.out, VersionWord);
            runnable = false;
            break;
        case OptionNoSemicolon:
            semicolonRequired = false;
            break;
        case OptionVerticalOutput:
            verticalOutput = true;
            break;
        default:
            break;
        }
    }
    if (id == OptionShowPrompt)
        showPrompt = text && strcmp(text, "true") == 0;

    String* slot = nullptr;
    bool* given = nullptr;
    switch (id) {
    case OptionDatabase:
        slot = &databaseName;
        break;
    case OptionUser:
        slot = &user;
        break;
    case OptionPassword:
        slot = &password;
        break;
    case OptionSchema:
        slot = &schema;
        break;
    case OptionConfig:
        slot = &configFile;
        break;
    case OptionInit:
        slot = &initFile;
        break;
    case OptionFile:
        slot = &commandFile;
        break;
    case OptionHistory:
        slot = &historyFile;
        break;
    case OptionVerbose:
        slot = &verbose;
        break;
    case OptionLog:
        slot = &logFile;
        break;
    case OptionPager:
        slot = &pager;
        break;
    case OptionTimer:
        slot = &timer;
        break;
    case OptionPrompt:
        slot = &prompt;
        break;
    case OptionHelp:
        given = &helpGiven;
        break;
    case OptionShortHelp:
        given = &shortHelpGiven;
        break;
    case OptionVersion:
        given = &versionGiven;
        break;
    case OptionNoSemicolon:
        given = &noSemicolonGiven;
        break;
    case OptionVerticalOutput:
        given = &verticalOutputGiven;
        break;
    case OptionShowPrompt:
        given = &showPromptGiven;
        break;
    case OptionConnectionProperty:
        addProperty(text);
        break;
    default:
        break;
    }
    if (slot)
        *slot = text;
    if (given)
        *given = text != nullptr;
}

void ClientConfiguration::addProperty(const char* text) {
    if (!text) {
        connectionProperties.clear();
        return;
    }
    const char* equals = strchr(text, '=');
    const String name = equals ? String(static_cast<size_t>(equals - text), text) : String(text);
    const String value = equals ? String(equals + 1) : String(text);
    // A name already present in another letter case keeps its first spelling.
    connectionProperties[name] = value;
}

bool ClientConfiguration::hasProperty(const char* name) const {
    return connectionProperties.find(String(name)) != connectionProperties.end();
}

ConfigValue ClientConfiguration::getValue(int id) {
    switch (id) {
    case OptionDatabase:
        return ConfigValue::text(databaseName);
    case OptionUser:
        return ConfigValue::text(user);
    case OptionPassword:
        return ConfigValue::text(password);
    case OptionSchema:
        return ConfigValue::text(schema);
    case OptionConfig:
        return ConfigValue::text(configFile);
    case OptionInit:
        return ConfigValue::text(initFile);
    case OptionFile:
        return ConfigValue::text(commandFile);
    case OptionHelp:
        return ConfigValue::numeric(helpGiven);
    case OptionShortHelp:
        return ConfigValue::numeric(shortHelpGiven);
    case OptionVersion:
        return ConfigValue::text(mBuildText);
    case OptionHistory:
        return ConfigValue::text(historyFile);
    case OptionNoSemicolon:
        return ConfigValue::numeric(noSemicolonGiven);
    case OptionVerticalOutput:
        return ConfigValue::numeric(verticalOutputGiven);
    case OptionShowPrompt:
        return ConfigValue::numeric(showPromptGiven);
    case OptionVerbose:
        return ConfigValue::text(verbose);
    case OptionLog:
        return ConfigValue::text(logFile);
    case OptionPager:
        return ConfigValue::text(pager);
    case OptionTimer:
        return ConfigValue::text(timer);
    case OptionPrompt:
        return ConfigValue::text(prompt);
    default:
        return ConfigValue::none();
    }
}

void ClientConfiguration::reportError(const char* text) {
    fprintf(mOutput.err, "%s", text);
    runnable = false;
    failed = true;
}

void ClientConfiguration::readIfExists(const char* path) {
    if (Util::isReadable(path))
        setValue(OptionConfig, path);
}
