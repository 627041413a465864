#pragma once
// SQL text the engine has prepared once, executed many times with parameter
// values; rows of values may be collected into one batch request.

#include <cstdint>

#include "Kelvo/Export.h"
#include "Kelvo/Statement.h"

namespace Kelvo {

class Blob;
class Clob;
class Date;
class ResultSetMetaData;
class Time;
class Timestamp;

// The engine's description of the parameter markers, numbered from 1.
class KELVO_EXPORT ParameterMetaData {
public:
    virtual ~ParameterMetaData();
    virtual int getParameterCount() = 0;
    virtual int getParameterType(int index) = 0;
    virtual int getPrecision(int index) = 0;
    virtual int getScale(int index) = 0;
    virtual bool isNullable(int index) = 0;
    virtual bool isSigned(int index) = 0;
};

// Parameters are numbered from 1 and keep their values across executions
// until set again or cleared; one never set is sent as null. Text is in the
// connection's client encoding.
class KELVO_EXPORT PreparedStatement : public virtual Statement {
public:
    using Statement::addBatch;
    using Statement::execute;
    using Statement::executeQuery;
    using Statement::executeUpdate;

    virtual bool execute() = 0;
    // Null when the statement produced no result set.
    virtual ResultSet* executeQuery() = 0;
    virtual int executeUpdate() = 0;
    virtual void setString(int index, const char* text, int length) = 0;
    virtual void setString(int index, const char* text) = 0;
    virtual void setByte(int index, int8_t value) = 0;
    virtual void setShort(int index, int16_t value) = 0;
    // The value times 10^-scale.
    virtual void setInt(int index, int32_t value, int scale) = 0;
    virtual void setInt(int index, int32_t value) = 0;
    virtual void setLong(int index, int64_t value, int scale) = 0;
    virtual void setLong(int index, int64_t value) = 0;
    virtual void setBytes(int index, int32_t length, const void* bytes) = 0;
    virtual void setFloat(int index, float value) = 0;
    virtual void setDouble(int index, double value) = 0;
    // The SQL type is accepted and not looked at.
    virtual void setNull(int index, int sqlType) = 0;
    virtual void setDate(int index, Date* value) = 0;
    virtual void setTime(int index, Time* value) = 0;
    virtual void setTimestamp(int index, Timestamp* value) = 0;
    virtual void setBlob(int index, Blob* value) = 0;
    virtual void setClob(int index, Clob* value) = 0;
    // Owned by the statement; asked of the engine once.
    virtual ParameterMetaData* getParameterMetaData() = 0;
    virtual void clearParameters() = 0;
    // Appends the current parameter values as one row of the next batch.
    virtual void addBatch() = 0;
    // decimal points at an ArbitraryDecimal of the value model; null: zero.
    virtual void setBigDecimal(int index, const void* decimal) = 0;
    virtual void setBoolean(int index, bool value) = 0;
    // The result columns as the prepare reply described them; null when it
    // described none. Owned by the statement.
    virtual ResultSetMetaData* getMetaData() = 0;
};

}  // namespace Kelvo
