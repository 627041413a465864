#pragma once
// A zone file whose bytes no file of the host's zone database holds:
// Berlin's, with daylight time of 1980 starting an hour later (its change of
// 1980-04-06 01:00 UTC moved to 02:00). Of the database's zones,
// Europe/Berlin is the closest to it in history, and gives its times from
// then on.
//
//   std::string path = writeOwnZoneFile(peer.directory);  // ".../berlin-own"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

// The file's path; empty when Berlin's file is not as expected.
inline std::string writeOwnZoneFile(const std::string& directory) {
    std::ifstream berlin("/usr/share/zoneinfo/Europe/Berlin", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(berlin)), std::istreambuf_iterator<char>());
    // The change as the file's 64-bit data holds it, big-endian.
    auto bigEndian = [](int64_t value) {
        std::string out;
        for (int shift = 56; shift >= 0; shift -= 8)
            out += static_cast<char>((value >> shift) & 0xFF);
        return out;
    };
    const int64_t change = 323830800;  // 1980-04-06 01:00 UTC
    const size_t at = bytes.find(bigEndian(change));
    if (at == std::string::npos)
        return "";
    bytes.replace(at, 8, bigEndian(change + 3600));
    const std::string path = directory + "/berlin-own";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}
