// Names of code addresses for stack reports, from the dynamic then the full symbol table.
#include "Foundation/SymbolLookup.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Where an address lies: the loaded object's file and load bias.
struct Location {
    // Path of the object file; the program itself is read from /proc/self/exe.
    String path;
    // Difference between run-time and link-time addresses.
    uint64_t bias = 0;
    // Found an object holding the address.
    bool found = false;
    // The address looked up.
    uint64_t address = 0;
};

int findObject(dl_phdr_info* info, size_t, void* data) {
    auto* location = static_cast<Location*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        const uint64_t start = info->dlpi_addr + segment.p_vaddr;
        if (location->address >= start && location->address < start + segment.p_memsz) {
            location->bias = info->dlpi_addr;
            location->path =
                info->dlpi_name && *info->dlpi_name ? info->dlpi_name : "/proc/self/exe";
            location->found = true;
            return 1;
        }
    }
    return 0;
}

bool readAt(int fd, void* buffer, size_t size, uint64_t offset) {
    return pread(fd, buffer, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

String demangle(const char* name) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    String result(status == 0 && demangled ? demangled : name);
    free(demangled);
    return result;
}

}  // namespace

struct SymbolLookup::ObjectSymbols {
    // The object file these symbols came from.
    String path;
    // Function symbols of its full symbol table.
    std::vector<ElfW(Sym)> functions;
    // Its string table.
    std::vector<char> names;

    // Loads the function symbols of a 64-bit ELF file; empty when it has none.
    void load() {
        const int fd = open(path.getString(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        ElfW(Ehdr) header{};
        if (readAt(fd, &header, sizeof header, 0) && memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
            header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_shentsize == sizeof(ElfW(Shdr))) {
            std::vector<ElfW(Shdr)> sections(header.e_shnum);
            if (readAt(fd, sections.data(), sections.size() * sizeof(ElfW(Shdr)), header.e_shoff))
                loadTable(fd, sections);
        }
        close(fd);
    }

    void loadTable(int fd, const std::vector<ElfW(Shdr)>& sections) {
        for (const ElfW(Shdr) & section : sections) {
            if (section.sh_type != SHT_SYMTAB || section.sh_link >= sections.size() ||
                section.sh_entsize != sizeof(ElfW(Sym)))
                continue;
            const ElfW(Shdr)& strings = sections[section.sh_link];
            std::vector<ElfW(Sym)> symbols(section.sh_size / sizeof(ElfW(Sym)));
            names.resize(strings.sh_size + 1);
            if (!readAt(fd, symbols.data(), symbols.size() * sizeof(ElfW(Sym)),
                        section.sh_offset) ||
                !readAt(fd, names.data(), strings.sh_size, strings.sh_offset)) {
                names.clear();
                return;
            }
            names.back() = 0;
            for (const ElfW(Sym) & symbol : symbols)
                if (ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_value != 0 &&
                    symbol.st_name < names.size())
                    functions.push_back(symbol);
            return;
        }
    }

    const ElfW(Sym) * covering(uint64_t linkAddress) const {
        for (const ElfW(Sym) & symbol : functions) {
            const uint64_t size = symbol.st_size ? symbol.st_size : 1;
            if (linkAddress >= symbol.st_value && linkAddress < symbol.st_value + size)
                return &symbol;
        }
        return nullptr;
    }
};

SymbolLookup::SymbolLookup() = default;
SymbolLookup::~SymbolLookup() = default;

bool SymbolLookup::find(uint64_t address, String* name, uint64_t* offset) {
    if (address == 0)
        return false;
    // A return address may lie just past its function (after a call that
    // never returns): name the byte before it.
    const uint64_t inside = address - 1;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(inside), &info) && info.dli_sname && info.dli_saddr) {
        *name = demangle(info.dli_sname);
        *offset = address - reinterpret_cast<uint64_t>(info.dli_saddr);
        return true;
    }
    Location location;
    location.address = inside;
    dl_iterate_phdr(findObject, &location);
    if (!location.found)
        return false;
    if (!mLast || !(mLast->path == location.path)) {
        mLast = std::make_unique<ObjectSymbols>();
        mLast->path = location.path;
        mLast->load();
    }
    const ElfW(Sym)* symbol = mLast->covering(inside - location.bias);
    if (!symbol)
        return false;
    *name = demangle(mLast->names.data() + symbol->st_name);
    *offset = address - location.bias - symbol->st_value;
    return true;
}
