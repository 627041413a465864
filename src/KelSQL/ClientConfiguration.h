#pragma once
// ClientConfiguration: kelsql's options. The option table, the values the
// default configuration file and the command line give them, and the
// options that act at once (--config reads a file, --help and -h print the
// usage, --version the version line).

#include <map>

#include "Configuration/Configuration.h"
#include "Configuration/PropertyNames.h"
#include "Configuration/SharedOptions.h"
#include "Foundation/StringClass.h"
#include "Configuration/Output.h"

// X(identifier, name, help, default, type, flags, member): the rows in table
// order, each with the member it fills (Configuration/OptionSlot.h); a row's
// id is its position. The rows kelloader shares come from SharedOptions.h.
// clang-format off
#define KELSQL_OPTIONS(X) \
    KELVO_SHARED_OPTION(X, Database) \
    KELVO_SHARED_OPTION(X, User) \
    KELVO_SHARED_OPTION(X, Password) \
    KELVO_SHARED_OPTION(X, Schema) \
    X(Config, "--config", "Commandline option configuration file", nullptr, OptionValueText, 0, \
      configFile) \
    X(Init, "--init", "SQL command init file", nullptr, OptionValueText, 0, initFile) \
    X(File, "--file", "Command file", nullptr, OptionValueText, 0, commandFile) \
    KELVO_SHARED_OPTION(X, Help) \
    X(ShortHelp, "-h", "Print this text", nullptr, OptionSwitch, OptionSecret | OptionNoExport, \
      shortHelpGiven) \
    KELVO_SHARED_OPTION(X, Version) \
    X(History, "--history", "Specify history file", nullptr, OptionValueText, 0, historyFile) \
    X(NoSemicolon, "--nosemicolon", "Do not require semicolon command terminator", nullptr, \
      OptionSwitch, 0, noSemicolonGiven) \
    X(VerticalOutput, "--vertical-output", "Display rows vertically", nullptr, OptionSwitch, 0, \
      verticalOutputGiven) \
    X(ShowPrompt, "--show-prompt", "In non-interactive mode show a prompt at line start", nullptr, \
      OptionSwitch, 0, showPromptGiven) \
    X(Verbose, "--verbose", "Report logging", nullptr, OptionValueText, \
      OptionSecret | OptionNoExport | OptionLogNames, verbose) \
    KELVO_SHARED_OPTION(X, Log) \
    KELVO_SHARED_OPTION(X, ConnectionProperty) \
    X(Pager, "--pager", "Set program to pipe output to", nullptr, OptionValueText, 0, pager) \
    X(Timer, "--timer", "Set timing (options: on(client only), off, full(client and server))", \
      nullptr, OptionValueText, 0, timer) \
    X(Prompt, "--prompt", "Set prompt string", nullptr, OptionValueText, 0, prompt)
// clang-format on

enum ClientOption : int32_t {
#define KELSQL_OPTION_ENUMERATOR(id, name, help, standard, type, flags, member) Option##id,
    KELSQL_OPTIONS(KELSQL_OPTION_ENUMERATOR)
#undef KELSQL_OPTION_ENUMERATOR
        ClientOptionCount
};

// The option table, ended by a row with a null name.
extern const OptionEntry ClientOptions[ClientOptionCount + 1];

class ClientConfiguration : public Configuration {
public:
    // The word kelsql passes to printVersion.
    static constexpr const char* VersionWord = "Client";

    // The usage and version texts go to output.out, problems to output.err.
    explicit ClientConfiguration(Output output);

    ConfigValue getValue(int id) override;
    // Prints the text to the error stream and marks the run failed; parsing goes on.
    void reportError(const char* text) override;
    void setValue(int id, const char* text) override;

    // Applies the file as if --config had named it, when it is readable.
    void readIfExists(const char* path);
    // Whether a connection property of that name (in any letter case) is set.
    bool hasProperty(const char* name) const;

    // The positional argument: the database, optionally with "@" and brokers.
    String databaseName;
    // --user.
    String user;
    // --password; never written back or shown.
    String password;
    // --schema; "user" by default.
    String schema;
    // The last file named by --config.
    String configFile;
    // --init: replaces the default init file and makes it required.
    String initFile;
    // --file: a command file read in place of standard input.
    String commandFile;
    // --help given.
    bool helpGiven = false;
    // -h given.
    bool shortHelpGiven = false;
    // --version given.
    bool versionGiven = false;
    // --history: kept and returned by getValue; kelsql writes no history file.
    String historyFile;
    // --nosemicolon given.
    bool noSemicolonGiven = false;
    // --vertical-output given.
    bool verticalOutputGiven = false;
    // --show-prompt given.
    bool showPromptGiven = false;
    // --verbose: the logging options.
    String verbose;
    // --log: the log file; empty means standard output.
    String logFile;
    // --connection-property name=value pairs, names without regard to case;
    // a name keeps the letter case it was first given in.
    std::map<String, String, PropertyNameLess> connectionProperties;
    // --pager: handed to the session; this platform has no pager.
    String pager;
    // --timer: on, off or full.
    String timer;
    // --prompt: the primary prompt is this text and "> ".
    String prompt;
    // A problem was reported; the run ends with the option error code.
    bool failed = false;
    // --show-prompt was set with exactly the text "true".
    bool showPrompt = false;

private:
    void addProperty(const char* text);

    // getValue's text for --version.
    String mBuildText;
    // Where the options that print write.
    Output mOutput;
};
