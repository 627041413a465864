#pragma once
// A console for tests: says whether standard input is a terminal as told,
// and hands out a ScriptedReadline that returns prepared lines.
//
//   ScriptedConsole console(true, {"select 1;", "quit"});
//   KelSQL app(console, "");
//   ... app.run(...); the editor is console.editor (null until created).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "KelSQL/Console.h"
#include "KelSQL/Readline.h"

// A line editor over prepared lines, with an in-memory history numbered from 1.
class ScriptedReadline : public Readline {
public:
    explicit ScriptedReadline(std::vector<std::string> lines) : lines(lines.begin(), lines.end()) {}

    char* readLine(const char* prompt) override {
        prompts.emplace_back(prompt ? prompt : "");
        if (lines.empty())
            return nullptr;
        char* line = strdup(lines.front().c_str());
        lines.pop_front();
        return line;
    }
    void addHistory(const char* line) override { history.emplace_back(line); }
    int lastEventNumber() override { return static_cast<int>(history.size()); }
    const char* getEvent(int number) override {
        return number >= 1 && number <= static_cast<int>(history.size())
                   ? history[number - 1].c_str()
                   : nullptr;
    }
    void printHistory(FILE* out) override {
        for (size_t i = 0; i < history.size(); ++i)
            fprintf(out, "%5zu  %s\n", i + 1, history[i].c_str());
    }

    std::deque<std::string> lines;     // still to be read
    std::vector<std::string> prompts;  // every prompt shown, in order
    std::vector<std::string> history;  // events, oldest first
};

class ScriptedConsole : public Console {
public:
    ScriptedConsole(bool terminal, std::vector<std::string> lines = {})
        : terminal(terminal), lines(std::move(lines)) {}

    bool isTerminal(FILE*) override { return terminal; }
    std::unique_ptr<Readline> createLineEditor() override {
        auto created = std::make_unique<ScriptedReadline>(lines);
        editor = created.get();
        return created;
    }

    bool terminal;                       // what isTerminal answers
    std::vector<std::string> lines;      // the lines of the editor it creates
    ScriptedReadline* editor = nullptr;  // the last editor created (owned by the caller)
};

// An echo switch that only counts, for readers tested without a terminal.
class ScriptedEcho : public ConsoleEcho {
public:
    void disable() override { events += "off "; }
    void restore() override { events += "on "; }
    std::string events;  // "off " and "on " in the order they happened
};
