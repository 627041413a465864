#pragma once
// A zone file whose bytes no file of the host's zone database holds:
// Berlin's, with daylight time ending an hour later from 2038 on (its
// closing rule ends it at 04:00). Of the database's zones, Europe/Berlin is
// the closest to it in history.
//
//   std::string path = writeOwnZoneFile(peer.directory);  // ".../berlin-own"

#include <fstream>
#include <iterator>
#include <string>

// The file's path; empty when Berlin's file is not as expected.
inline std::string writeOwnZoneFile(const std::string& directory) {
    std::ifstream berlin("/usr/share/zoneinfo/Europe/Berlin", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(berlin)), std::istreambuf_iterator<char>());
    size_t footer = bytes.rfind("M10.5.0/3");
    if (footer == std::string::npos)
        return "";
    bytes[footer + 8] = '4';
    const std::string path = directory + "/berlin-own";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}
