#pragma once
// A prepared call of a stored procedure: parameters are sent as for any
// prepared statement; those registered for output come back with the reply
// and replace the parameters' values, from which the getters read.

#include <cstdint>
#include <vector>

#include "Foundation/StringClass.h"
#include "Kelvo/CallableStatement.h"
#include "Remote/RemPreparedStatement.h"

class SQLContext;

class RemCallableStatement : public virtual Kelvo::CallableStatement, public RemPreparedStatement {
public:
    // Every parameter's mode -1 until the prepare reply sets it.
    RemCallableStatement(RemConnection* connection, int32_t handle, int32_t parameterCount);
    ~RemCallableStatement() override;

    using RemPreparedStatement::execute;
    using RemPreparedStatement::executeQuery;
    using RemPreparedStatement::executeUpdate;
    bool execute() override;
    Kelvo::ResultSet* executeQuery() override;
    int executeUpdate() override;
    Kelvo::ResultSetMetaData* getMetaData() override;

    void registerOutParameter(int index, int sqlType) override;
    void registerOutParameter(int index, int sqlType, int scale) override;
    bool wasNull() override;
    const char* getString(int index) override;
    bool getBoolean(int index) override;
    int8_t getByte(int index) override;
    int16_t getShort(int index) override;
    int32_t getInt(int index) override;
    int64_t getLong(int index) override;
    float getFloat(int index) override;
    double getDouble(int index) override;
    Kelvo::Bytes getBytes(int index) override;
    Kelvo::Date* getDate(int index) override;
    Kelvo::Time* getTime(int index) override;
    Kelvo::Timestamp* getTimestamp(int index) override;
    Kelvo::Blob* getBlob(int index) override;
    Kelvo::Clob* getClob(int index) override;

    // From the prepare reply: mode 0 means the parameter cannot be registered.
    void setParameterMode(int index, int32_t mode, const String& name);
    // Stores the OUT values of an execution reply (what follows the last commit).
    void readOutputs(RemMessage& reply);

private:
    struct Registration {
        int32_t index;    // 1-based parameter number
        int32_t sqlType;  // passed to the engine unchanged
        int32_t scale;    // -1: none given
    };
    struct Mode {
        int32_t mode = -1;
        String name;
    };

    // The parameter a getter reads; sets the was-null flag.
    const Value& outValue(int index);
    SQLContext* context();

    std::vector<Registration> outParameters;  // in order of registration
    std::vector<Mode> modes;                  // by parameter number - 1
    bool lastWasNull = false;                 // the value read last was null
    String textBuffer;                        // what getString returned last
};
