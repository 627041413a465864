#pragma once
// A prepared call of a stored procedure whose parameters may return values:
// the parameters registered for output are read back after each execution.

#include <cstdint>

#include "Kelvo/PreparedStatement.h"
#include "Kelvo/ResultSet.h"

namespace Kelvo {

// The getters read parameter values as the last execution left them; each
// sets the flag wasNull reports. Null values read as 0, false, null text,
// empty bytes and objects, and dates, times and timestamps of the epoch.
class KELVO_EXPORT CallableStatement : public virtual PreparedStatement {
public:
    // The SQL type is passed to the engine unchanged; scale -1: none.
    virtual void registerOutParameter(int index, int sqlType) = 0;
    virtual void registerOutParameter(int index, int sqlType, int scale) = 0;
    virtual bool wasNull() = 0;
    // Valid until the next getString; null for a null value.
    virtual const char* getString(int index) = 0;
    virtual bool getBoolean(int index) = 0;
    virtual int8_t getByte(int index) = 0;
    virtual int16_t getShort(int index) = 0;
    virtual int32_t getInt(int index) = 0;
    virtual int64_t getLong(int index) = 0;
    virtual float getFloat(int index) = 0;
    virtual double getDouble(int index) = 0;
    // Valid until the parameter changes.
    virtual Bytes getBytes(int index) = 0;
    // The objects carry one reference for the caller.
    virtual Date* getDate(int index) = 0;
    virtual Time* getTime(int index) = 0;
    virtual Timestamp* getTimestamp(int index) = 0;
    virtual Blob* getBlob(int index) = 0;
    virtual Clob* getClob(int index) = 0;
};

}  // namespace Kelvo
