#pragma once
// Spin points: once spinning is enabled with a directory, a process that
// reaches a spin point waits for as long as a marker file of that point's
// name exists there, so that someone can inspect it before it goes on.

class SpinFile {
public:
    // An empty directory means the configuration directory's "spin".
    static void enable(const char* directory);
    // Waits while the marker exists; callers test isEnabled first.
    static void spin(const char* name);
    static bool isEnabled() noexcept;
    // Where the markers are: a spin point's marker is the directory, "/"
    // and its name, with any "/" of the name turned into "_".
    static const char* getDirectory() noexcept;
};
