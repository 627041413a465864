/*
 * Converts the exception currently being handled into the public SQLException family, passing an
 * SQLException through unchanged.
 */
#include "Remote/PublicBoundary.h"

#include <exception>
#include <new>

#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"

void rethrowAsSqlException() {
    try {
        // Rethrows the active exception, so the function works only when called inside a catch
        // block.
        throw;
    } catch (const Kelvo::SQLException&) {
        throw;
    } catch (const PlatformException& exception) {
        throw SQLEngine::SQLError(exception);
    } catch (const std::bad_alloc&) {
        throw SQLEngine::SQLError(SqlCode::InternalError, "out of memory");
    } catch (const std::exception& exception) {
        throw SQLEngine::SQLError(SqlCode::InternalError, "%s", exception.what());
    }
}
