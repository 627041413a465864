// Test tool: reads at the terminal the way kelsql's console layer does.
//   console_probe hidden    a hidden line, then "length N"; then a visible
//                           line with fgets, then "visible N"
//   console_probe password  readPassword, then "password N"
//   console_probe editor    lines through the line editor until the end of
//                           input, each printed back as "line <text>"
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KelSQL/Console.h"
#include "KelSQL/LibeditReadline.h"

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "hidden";
    if (strcmp(mode, "editor") == 0) {
        LibeditReadline editor(stdin, stdout, stderr);
        while (char* line = editor.readLine("edit> ")) {
            printf("line %s\n", line);
            fflush(stdout);
            editor.addHistory(line);
            free(line);
        }
        printf("end of input\n");
        return 0;
    }
    ConsoleEcho echo;
    String text;
    if (strcmp(mode, "password") == 0) {
        readPassword(echo, text, "Password: ", stdin, stdout);
        printf("password %zu\n", text.length());
        return 0;
    }
    readHiddenLine(echo, text, "Secret: ", stdin, stdout);
    printf("length %zu\nVisible: ", text.length());
    fflush(stdout);
    char line[256];
    const size_t visible = fgets(line, sizeof line, stdin) ? strcspn(line, "\n") : 0;
    printf("visible %zu\n", visible);
    return 0;
}
