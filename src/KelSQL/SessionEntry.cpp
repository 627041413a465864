// runSession: from start-up into the session, its init file, inputs and reconnects.
#include "KelSQL/SessionEntry.h"

#include <cstdio>
#include <memory>

#include "KelSQL/ExitCodes.h"
#include "KelSQL/Interact.h"
#include "KelSQL/KelSQL.h"
#include "Kelvo/SQLException.h"

namespace {

// Reconnection attempts after RECONNECT before the session gives up.
constexpr int MaxReconnectAttempts = 3;

// Replaces the session's connection with a fresh one. False when opening
// the database failed or the new connection kept failing.
bool reconnect(KelSQL& app, Interact& session) {
    for (int attempt = 0; attempt < MaxReconnectAttempts; ++attempt) {
        session.disconnect();
        app.closeConnection();
        app.createConnection(false);
        if (!app.connect(nullptr))
            return false;
        try {
            session.setConnection(app.connection.get());
            return true;
        } catch (const Kelvo::SQLException&) {
            std::printf("Lost connection during reconnect\n");
        }
    }
    return false;
}

// The terminal: reconnects on RECONNECT. Ends 0, 6 when the input ended
// inside a statement, or 1 when reconnecting failed.
int runInteractive(KelSQL& app, Interact& session) {
    int result = session.processInput(nullptr, false);
    while (result == SessionReconnect && !session.quitEntered) {
        if (!reconnect(app, session))
            return ExitConnectionFailed;
        result = session.processInput(nullptr, false);
    }
    return result == SessionIncomplete ? ExitIncompleteInput : ExitSuccess;
}

int runInputs(KelSQL& app, Interact& session) {
    ClientConfiguration& options = app.configuration;
    int result = SessionOk;
    if (!options.initFile.isEmpty())
        result = session.runInitFile(options.initFile, false);
    else
        result = session.runInitFile(app.settingsFile(KelSQL::InitFileName), true);
    if (result > 0)
        return result;
    if (!options.commandFile.isEmpty())
        return session.runCommandFile(options.commandFile);
    if (!app.interactive)
        return session.processInput(stdin, false);
    if (session.quitEntered)
        return ExitSuccess;
    return runInteractive(app, session);
}

}  // namespace

int runSession(KelSQL& app) {
    ClientConfiguration& options = app.configuration;
    const bool showPrompt = options.showPrompt;
    std::unique_ptr<Interact> session;
    try {
        session = std::make_unique<Interact>(
            app.connection.get(), app.lineEditor.get(), options.semicolonRequired,
            options.verticalOutput, options.pager, options.databaseName, showPrompt,
            app.interactive || showPrompt ? app.primaryPrompt.getString() : "",
            app.interactive ? KelSQL::ContinuationPrompt : "", options.timer);
    } catch (const Kelvo::SQLException& error) {
        std::fprintf(stderr, "%s\n", error.getText());
        return ExitConnectionFailed;
    }
    const int result = runInputs(app, *session);
    session->disconnect();
    app.closeConnection();
    return result;
}
