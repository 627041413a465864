#pragma once
// DataTransfer: moves rows between a prepared statement and a DataFile in
// batches. An import binds each record's fields to the parameters of a
// prepared INSERT and executes the batch whenever a byte or row limit is
// reached, reporting every rejected row; an export writes every row of a
// query to the file. A Listener hears of every finished batch and rejected row.

#include <cstdint>
#include <vector>

class DataFile;

namespace Kelvo {
class ParameterMetaData;
class PreparedStatement;
}  // namespace Kelvo

class DataTransfer {
public:
    class Listener {
    public:
        virtual void batchFinished(uint32_t batch, uint32_t rows, uint64_t bytes,
                                   uint32_t totalRows, uint64_t totalBytes) = 0;
        // row counts the records read, from 1; message is the database's text.
        virtual void rowFailed(uint32_t batch, uint32_t row, const char* message) = 0;

    protected:
        ~Listener() = default;
    };

    DataTransfer() = default;
    virtual ~DataTransfer();
    DataTransfer(const DataTransfer&) = delete;
    DataTransfer& operator=(const DataTransfer&) = delete;

    // Keeps a copy of the count entries: per statement parameter, the 0-based
    // field bound to it. After any call a map is present, even an empty one.
    void setParameterMap(const int32_t* map, int32_t count);
    // Reads every record of the file into the statement's batches.
    void importData(Kelvo::PreparedStatement* statement, DataFile* file);
    // Runs the query and writes its rows, after a title row when asked.
    void exportData(Kelvo::PreparedStatement* statement, DataFile* file, bool titles);
    // Executes the statement's batch of rows records and bytes bytes.
    void executeBatch(uint32_t batch, uint32_t rows, uint64_t bytes);
    // Binds text, or null with the parameter's type, to parameter index (from
    // 1); a DOUBLE or REAL parameter takes the text of a finite number as its
    // exact value, and any other text as text.
    void bindField(Kelvo::PreparedStatement* statement, Kelvo::ParameterMetaData* parameters,
                   int index, const char* text);

    // The binary floating-point kinds a column or parameter may have.
    enum class Number : uint8_t { None, Single, Double };
    // Room for the shortest text of any double, with its terminator.
    static constexpr size_t NumberText = 32;

    // The statement and file of the current transfer; not owned.
    Kelvo::PreparedStatement* statement = nullptr;
    DataFile* file = nullptr;
    // An import batch ends at this many bytes read since the last one; 0 = off.
    uint64_t byteLimit = 65536;
    // An import batch ends at this many rows; an export reports every this
    // many rows; 0 = off.
    uint64_t rowLimit = 5000;
    // The parameter map, when one was given.
    bool hasMap = false;
    std::vector<int32_t> parameterMap;
    // Import: per statement parameter, its floating-point kind.
    std::vector<Number> parameterNumbers;
    // Counters of the current transfer.
    uint32_t acceptedRows = 0;
    uint32_t rejectedRows = 0;
    uint64_t totalBytes = 0;
    // Optional; not owned.
    Listener* listener = nullptr;

private:
    // Takes the statement and file of a transfer and resets the counters.
    void begin(Kelvo::PreparedStatement* statement, DataFile* file);
};
