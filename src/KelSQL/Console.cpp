// kelsql's console: terminal checks, echo control and hidden-input readers.
#include "KelSQL/Console.h"

#include <signal.h>
#include <unistd.h>
#include <cerrno>

#include <cstring>

#include "KelSQL/LibeditReadline.h"

namespace {

// The signals that end or stop the process while a hidden read waits.
constexpr int GuardedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
constexpr int GuardedCount = sizeof GuardedSignals / sizeof GuardedSignals[0];

// A signal handler can reach nothing else: the terminal is the process's,
// so its saved mode is too. Written only while no handler is installed.
struct EchoGuard {
    int descriptor = -1;
    struct termios saved {};
    struct termios silent {};
    struct sigaction previous[GuardedCount] {};
};
EchoGuard guard;

void restoreOnSignal(int signal);

void installHandlers() {
    for (int i = 0; i < GuardedCount; ++i) {
        struct sigaction action {};
        action.sa_handler = restoreOnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(GuardedSignals[i], &action, &guard.previous[i]);
        // A signal the process ignores stays ignored.
        if (guard.previous[i].sa_handler == SIG_IGN)
            sigaction(GuardedSignals[i], &guard.previous[i], nullptr);
    }
}

void removeHandlers() {
    for (int i = 0; i < GuardedCount; ++i)
        sigaction(GuardedSignals[i], &guard.previous[i], nullptr);
}

void restoreOnSignal(int signal) {
    const int savedErrno = errno;
    tcsetattr(guard.descriptor, TCSANOW, &guard.saved);
    int index = 0;
    while (GuardedSignals[index] != signal)
        ++index;
    // Let the signal take its previous course with the terminal restored.
    sigaction(signal, &guard.previous[index], nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    // Back here after a stop (or a handler that returned): silent again.
    struct sigaction action {};
    action.sa_handler = restoreOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    tcsetattr(guard.descriptor, TCSANOW, &guard.silent);
    errno = savedErrno;
}

// Reads one line of at most 1023 characters, cut at its first line feed.
String readCutLine(FILE* in) {
    char buffer[1024];
    if (!fgets(buffer, sizeof buffer, in))
        buffer[0] = '\0';
    buffer[strcspn(buffer, "\n")] = '\0';
    return String(buffer);
}

// Echo is on again however the read ends.
struct EchoOff {
    explicit EchoOff(ConsoleEcho& echo) : echo(echo) { echo.disable(); }
    ~EchoOff() { echo.restore(); }
    ConsoleEcho& echo;
};

}  // namespace

bool isTerminal(FILE* stream) {
    return isatty(fileno(stream)) == 1;
}

ConsoleEcho::~ConsoleEcho() {
    restore();
}

void ConsoleEcho::disable() {
    if (mDescriptor >= 0)
        return;
    const int descriptor = fileno(stdin);
    if (tcgetattr(descriptor, &mSaved) != 0)
        return;
    guard.descriptor = descriptor;
    guard.saved = mSaved;
    guard.silent = mSaved;
    guard.silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    installHandlers();
    if (tcsetattr(descriptor, TCSAFLUSH, &guard.silent) != 0) {
        removeHandlers();
        return;
    }
    mDescriptor = descriptor;
}

void ConsoleEcho::restore() {
    if (mDescriptor < 0)
        return;
    tcsetattr(mDescriptor, TCSANOW, &mSaved);
    removeHandlers();
    mDescriptor = -1;
}

String& readPassword(ConsoleEcho& echo, String& out, const char* prompt, FILE* in, FILE* output) {
    String first;
    {
        EchoOff off(echo);
        for (;;) {
            if (prompt)
                fprintf(output, "%s", prompt);
            fflush(output);
            first = readCutLine(in);
            fputs("\nConfirm password: ", output);
            fflush(output);
            const String second = readCutLine(in);
            if (strcmp(first.getString(), second.getString()) == 0)
                break;
            fputs("\nPasswords do not match.  Please re-enter.\n", output);
        }
    }
    fputs("\n", output);
    fflush(output);
    out = first;
    return out;
}

String& readHiddenLine(ConsoleEcho& echo, String& out, const char* prompt, FILE* in, FILE* output) {
    String line;
    {
        EchoOff off(echo);
        if (prompt)
            fprintf(output, "%s", prompt);
        fflush(output);
        line = readCutLine(in);
    }
    fputs("\n", output);
    fflush(output);
    out = line;
    return out;
}

bool SystemConsole::isTerminal(FILE* stream) {
    return ::isTerminal(stream);
}

std::unique_ptr<Readline> SystemConsole::createLineEditor() {
    return std::make_unique<LibeditReadline>(stdin, terminalOut, terminalErr);
}
