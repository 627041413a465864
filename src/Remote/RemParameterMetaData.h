#pragma once
// The engine's description of a prepared statement's parameters, read once
// from its reply and then answered locally.

#include <cstdint>
#include <memory>

#include "Kelvo/PreparedStatement.h"

class RemMessage;
class RemPreparedStatement;

class RemParameterMetaData : public Kelvo::ParameterMetaData {
public:
    // Reads the count and the four numbers of each parameter.
    RemParameterMetaData(RemPreparedStatement* statement, RemMessage& reply);
    ~RemParameterMetaData() override;

    int getParameterCount() override { return count; }
    int getParameterType(int index) override { return parameter(index).type; }
    int getPrecision(int index) override { return parameter(index).precision; }
    int getScale(int index) override { return parameter(index).scale; }
    bool isNullable(int index) override { return parameter(index).nullable != 0; }
    bool isSigned(int index) override;

private:
    struct Parameter {
        int32_t nullable = 0;
        int32_t scale = 0;
        int32_t precision = 0;
        int32_t type = 0;  // the engine's type code, passed through
    };

    const Parameter& parameter(int index) const;

    RemPreparedStatement* statement;          // the owner; not owned
    std::unique_ptr<Parameter[]> parameters;  // by number - 1
    int32_t count = 0;
};
