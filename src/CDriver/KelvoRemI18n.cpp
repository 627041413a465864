// The C library's character converter: UTF-8 pass-through or locale codeset conversion.
#include "CDriver/KelvoRemI18n.h"

#include <cstring>

#include "CDriver/CDriver.h"
#include "Foundation/SQLError.h"
#include "Remote/RemI18n.h"

using CDriver::Blame;
using CDriverErrors::Id;

namespace {

const char* getDefaultConverterName(Kelvo_RemI18n* self) {
    return self ? self->converter->getDefaultName() : nullptr;
}

const char* getConverterName(Kelvo_RemI18n* self) {
    return self ? self->converter->getActiveName() : nullptr;
}

// A null handle or name does nothing.
void openByName(Kelvo_RemI18n* self, const char* name) {
    if (self && name)
        CDriver::guardVoid(Blame{}, [&] { self->converter->setDefaultConverter(name); });
}

// A null handle reads as not UTF-8.
kelvo_bool_t isUtf8(Kelvo_RemI18n* self) {
    return self && self->converter->isUtf8();
}

// UTF-16 units of UTF-8 text: one per lead byte, two for a four-byte sequence.
int32_t utf16Units(const char* text, int32_t length) {
    int32_t units = 0;
    // Counts bytes that are not continuation bytes: "é" (C3 A9) gives 1 because A9 is skipped, and
    // a four-byte emoji (F0 9F 98 80) gives 2 for its F0 lead.
    for (int32_t i = 0; i < length; ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// In UTF-8 mode both directions are plain copies.
char* toDatabase(Kelvo_RemI18n* self, const char* text, int32_t length) {
    // A null handle or text returns null without recording anything.
    if (!self || !text)
        return nullptr;
    // Copies exactly length bytes, so the text need not end at length.
    if (self->converter->isUtf8())
        return CDriver::guardValue<char*>(nullptr, Blame{},
                                          [&] { return CDriver::copyText(text, length); });
    // An out-of-memory failure is recorded as OutOfMemory and any other as ToDatabase; both paths
    // return null.
    try {
        return self->converter->convertLocalToUtf8(text, length);
    } catch (const std::bad_alloc&) {
        CDriver::record(Id::OutOfMemory, Blame{});
    } catch (...) {
        CDriver::record(Id::ToDatabase, Blame{});
    }
    return nullptr;
}

char* fromDatabase(Kelvo_RemI18n* self, const char* text, int32_t length, int32_t* bytes,
                   int32_t* units) {
    if (!self || !text)
        return nullptr;
    // Because the text is copied unchanged, the byte count equals length and the UTF-16 count is
    // taken from the input; neither out-parameter is written if the copy fails.
    if (self->converter->isUtf8()) {
        char* copy = CDriver::guardValue<char*>(nullptr, Blame{},
                                                [&] { return CDriver::copyText(text, length); });
        if (copy && bytes)
            *bytes = length;
        if (copy && units)
            *units = utf16Units(text, length);
        return copy;
    }
    try {
        return self->converter->convertUtf8ToLocal(text, length, bytes, units);
    } catch (const SQLEngine::SQLError& error) {
        // The cause is told apart by comparing the error's text with the FromDatabaseUnicode
        // message format; any other SQLError is recorded as a local-codeset failure that names the
        // active converter.
        const char* unicodeText = CDriverErrors::entry(Id::FromDatabaseUnicode).format;
        if (std::strcmp(error.getText(), unicodeText) == 0)
            CDriver::record(Id::FromDatabaseUnicode, Blame{});
        else
            CDriver::record(Id::FromDatabaseLocal, Blame{}, getConverterName(self));
    } catch (const std::bad_alloc&) {
        CDriver::record(Id::OutOfMemory, Blame{});
    } catch (...) {
        // Any other exception is recorded as SqlCode::CharacterConversionFailed.
        CDriver::recordCurrentException(Blame{}, SqlCode::CharacterConversionFailed);
    }
    return nullptr;
}

}  // namespace

Kelvo_RemI18n* _Kelvo_RemI18n_create(bool utf8Mode) noexcept {
    return CDriver::guardValue<Kelvo_RemI18n*>(nullptr, Blame{}, [&] {
        // If making the RemI18n throws, the owned block frees the record before it is released,
        // and the guard returns null.
        CDriver::OwnedBlock<Kelvo_RemI18n> record(CDriver::allocateHandle<Kelvo_RemI18n>());
        // Local mode opens the default converter, then the locale's codeset
        // (in place of a console code page); a codeset that does not open
        // leaves the default converter.
        record->converter = new RemI18n(utf8Mode);
        record->getDefaultConverterName = getDefaultConverterName;
        record->getConverterName = getConverterName;
        record->openByName = openByName;
        record->isUtf8 = isUtf8;
        record->toDatabase = toDatabase;
        record->fromDatabase = fromDatabase;
        return record.release();
    });
}

void _Kelvo_RemI18n_free(Kelvo_RemI18n* converter) noexcept {
    if (!converter)
        return;
    // The record owns its RemI18n, so that is deleted first and the record freed after it.
    delete converter->converter;
    Kelvo_free(converter);
}
