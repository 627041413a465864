// RemParameterMetaData: a prepared statement's parameter descriptions.
#include "Remote/RemParameterMetaData.h"

#include "Foundation/SQLError.h"
#include "Remote/RemMessage.h"

RemParameterMetaData::RemParameterMetaData(RemPreparedStatement* owner, RemMessage& reply)
    : statement(owner) {
    // Four integers of at least one byte each per parameter.
    int32_t wireCount = reply.getCount(4, "parameter descriptions");
    parameters = std::make_unique<Parameter[]>(static_cast<size_t>(wireCount));
    for (int32_t i = 0; i < wireCount; ++i) {
        Parameter& p = parameters[static_cast<size_t>(i)];
        p.nullable = reply.getInt();
        p.scale = reply.getInt();
        p.precision = reply.getInt();
        p.type = reply.getInt();
    }
    count = wireCount;
}

RemParameterMetaData::~RemParameterMetaData() = default;

const RemParameterMetaData::Parameter& RemParameterMetaData::parameter(int index) const {
    // Numbers are 1-based: with 3 parameters, index 3 reads parameters[2], and 0 or 4 is
    // InvalidValue.
    if (index < 1 || index > count)
        throw SQLEngine::SQLError(SqlCode::InvalidValue,
                                  "invalid parameter number (%d) for ParameterMetaData", index);
    return parameters[static_cast<size_t>(index - 1)];
}

bool RemParameterMetaData::isSigned(int) {
    // Every parameter is reported as signed, whatever its type code.
    return true;
}
