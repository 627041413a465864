#pragma once
// OpenSSL's set-up for a whole program's life.

// OpenSSL frees its provider, name and error tables from an exit handler;
// a program's memory goes back to the system with the process anyway, and
// that clean-up is a measurable share of a short run. Programs call this
// first thing in main, before anything else starts OpenSSL; libraries never
// do, as the process that loads them may go on using OpenSSL after them.
void skipCryptoCleanupAtExit();
