// Result-set views over rows of the test peer: columns rewritten by their
// mappers, rows skipped by a filter, and everything else answered by the base.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Kelvo/ResultSetMapper.h"
#include "Kelvo/ResultSetMetaData.h"
#include "Kelvo/Statement.h"
#include "Kelvo/Temporal.h"
#include "Support/SqlErrorExpect.h"
#include "Support/StatementPeer.h"

namespace {

constexpr const char* itemsQuery = "select id, price, name, d from items order by id";

// Doubles the column's doubles; counts its own destruction.
struct Doubling : GetMapper {
    explicit Doubling(const char* column, int* destroyed = nullptr)
        : GetMapper(column), destroyed(destroyed) {}
    ~Doubling() override {
        if (destroyed)
            ++*destroyed;
    }
    double mapDouble(double value) override { return 2 * value; }
    int* destroyed;
};

// Shows the rows whose first column is even.
struct EvenIds : RowFilter {
    explicit EvenIds(int* destroyed) : destroyed(destroyed) {}
    ~EvenIds() override { ++*destroyed; }
    bool accept(Kelvo::ResultSet* base) override { return base->getInt(1) % 2 == 0; }
    int* destroyed;
};

struct RejectAll : RowFilter {
    bool accept(Kelvo::ResultSet*) override { return false; }
};

struct MapperTest : ::testing::Test {
    PeerProcess peer{{"--rows-per-reply", "2"}};
    RemConnection* connection = login(peer);
    Kelvo::Statement* statement = connection->createStatement();

    void SetUp() override {
        statement->executeUpdate(
            "create table items (id integer primary key, price double, name varchar(10), d date)");
        statement->executeUpdate(
            "insert into items values (1, 1.25, 'one', '2024-02-28'), (2, 2.5, 'two', null), "
            "(3, -4, null, '2024-02-29'), (4, 0, 'four', '1999-12-31'), (5, 10, 'five', null)");
    }
    void TearDown() override {
        for (Kelvo::ResultSet* base : bases)
            base->release();
        statement->close();
        connection->close();
    }

    // A fresh base; the test's own reference to it is given back at the end
    // (a view takes a reference of its own).
    Kelvo::ResultSet* query() {
        bases.push_back(statement->executeQuery(itemsQuery));
        return bases.back();
    }
    std::vector<Kelvo::ResultSet*> bases;
    // The reference count of a result set, observed without changing it.
    static int32_t references(Kelvo::ResultSet* rows) {
        rows->addRef();
        return rows->release();
    }
};

TEST_F(MapperTest, WithoutMappersOrFilterTheViewAnswersAsItsBase) {
    Kelvo::Statement* other = connection->createStatement();
    Kelvo::ResultSet* base = query();
    Kelvo::ResultSet* reference = other->executeQuery(itemsQuery);
    auto* view = new ResultSetMapper(base, nullptr, nullptr);
    EXPECT_EQ(base->getMetaData(), view->getMetaData());
    EXPECT_EQ(3, view->findColumn("NAME"));
    EXPECT_TRUE(view->isRemote());
    for (;;) {
        bool more = view->next();
        ASSERT_EQ(reference->next(), more);
        if (!more)
            break;
        for (int column = 1; column <= 4; ++column) {
            SCOPED_TRACE(column);
            EXPECT_STREQ(reference->getString(column), view->getString(column));
            EXPECT_EQ(reference->wasNull(), view->wasNull());
        }
        EXPECT_EQ(reference->getInt("id"), view->getInt("id"));
        EXPECT_EQ(reference->getLong(1), view->getLong(1));
        EXPECT_EQ(reference->getDouble("price"), view->getDouble("price"));
        EXPECT_EQ(reference->getFloat(2), view->getFloat(2));
        Kelvo::Bytes viewBytes = view->getBytes(3);
        Kelvo::Bytes referenceBytes = reference->getBytes(3);
        EXPECT_EQ(std::string(static_cast<const char*>(referenceBytes.data), referenceBytes.length),
                  std::string(static_cast<const char*>(viewBytes.data), viewBytes.length));
    }
    // Failures are the base's.
    EXPECT_SQL_ERROR(view->getInt(0), -5, "invalid column number (0) for ResultSet");
    EXPECT_SQL_ERROR(view->getString(5), -5, "invalid column number (5) for ResultSet");
    EXPECT_SQL_ERROR(view->getInt("missing"), -5, "invalid ResultSet column name \"missing\"");
    EXPECT_SQL_ERROR(view->getRow(), -2, "ResultSet::getRow is not implemented");
    EXPECT_SQL_ERROR(view->getBigDecimal(1), -2, "ResultSet::getBigDecimal is not implemented");
    view->release();
    reference->release();
    other->close();
}

TEST_F(MapperTest, AFilterShowsOnlyTheRowsItAccepts) {
    int destroyed = 0;
    auto* view = new ResultSetMapper(query(), nullptr, new EvenIds(&destroyed));
    std::vector<int> ids;
    while (view->next())
        ids.push_back(view->getInt(1));
    EXPECT_EQ((std::vector<int>{2, 4}), ids);
    view->release();
    EXPECT_EQ(1, destroyed);

    // A filter that rejects every row reads the whole base in the first next.
    Kelvo::ResultSet* base = query();
    auto* empty = new ResultSetMapper(base, nullptr, new RejectAll);
    EXPECT_FALSE(empty->next());
    EXPECT_FALSE(base->next());
    EXPECT_EQ(5, base->getInt(1));  // the base's last row stays readable
    empty->release();
}

TEST_F(MapperTest, AMapperRewritesItsColumnByNameAndByNumber) {
    Kelvo::ResultSet* base = query();
    auto* view = new ResultSetMapper(base, new Doubling("price"), nullptr);
    ASSERT_TRUE(view->next());
    EXPECT_EQ(2.5, view->getDouble("PRICE"));
    EXPECT_EQ(2.5, view->getDouble(2));
    EXPECT_EQ(1.25, base->getDouble(2));
    // Kinds the mapper leaves alone, and the text with a length, are the base's.
    EXPECT_EQ(1.25f, view->getFloat(2));
    int32_t length = 0;
    EXPECT_STREQ("1.25", view->getString(2, &length));
    EXPECT_EQ(4, length);
    EXPECT_STREQ("1.25", view->getString("price"));
    // Other columns are not rewritten.
    EXPECT_EQ(1.0, view->getDouble(1));
    view->release();
}

// One mapper overriding every kind, on a column of each sort.
struct EveryKind : GetMapper {
    explicit EveryKind(const char* column) : GetMapper(column) {}
    const char* mapString(const char* value) override {
        return std::strcmp(value, "one") ? value : "ONE";
    }
    int8_t mapByte(int8_t value) override { return static_cast<int8_t>(value + 10); }
    bool mapBoolean(bool value) override { return !value; }
    int16_t mapShort(int16_t value) override { return static_cast<int16_t>(value + 100); }
    int32_t mapInt(int32_t value) override { return value + 1000; }
    int64_t mapLong(int64_t value) override { return value + 10000; }
    float mapFloat(float value) override { return value / 2; }
    Kelvo::Bytes mapBytes(Kelvo::Bytes value) override {
        return {value.length > 0 ? value.length - 1 : 0, value.data};
    }
    Kelvo::Date* mapDate(Kelvo::Date* value) override {
        value->setSeconds(value->getSeconds() + 86400);
        return value;
    }
    void* mapDecimal(void*) override {
        ADD_FAILURE() << "mapDecimal of a value the base could not give";
        return nullptr;
    }
};

TEST_F(MapperTest, EveryRewrittenGetterGoesThroughItsMapping) {
    Kelvo::ResultSet* base = query();
    auto* view = new ResultSetMapper(base, new EveryKind("id"), nullptr);
    view->setMapper(new EveryKind("name"));
    view->setMapper(new EveryKind("d"));
    ASSERT_TRUE(view->next());
    EXPECT_EQ(11, view->getByte(1));
    EXPECT_EQ(101, view->getShort("id"));
    EXPECT_EQ(1001, view->getInt(1));
    EXPECT_EQ(10001, view->getLong("ID"));
    EXPECT_EQ(0.5f, view->getFloat(1));
    EXPECT_FALSE(view->getBoolean(1));
    EXPECT_STREQ("ONE", view->getString(3));
    EXPECT_STREQ("ONE", view->getString("name"));
    EXPECT_EQ(2u, view->getBytes(3).length);
    std::unique_ptr<Kelvo::Date, void (*)(Kelvo::Date*)> mapped(
        view->getDate("d"), [](Kelvo::Date* d) { d->release(); });
    std::unique_ptr<Kelvo::Date, void (*)(Kelvo::Date*)> plain(
        base->getDate(4), [](Kelvo::Date* d) { d->release(); });
    EXPECT_EQ(plain->getSeconds() + 86400, mapped->getSeconds());
    // The base refuses decimals; the mapper is never asked.
    EXPECT_SQL_ERROR(view->getBigDecimal(1, 2), -2, "ResultSet::getBigDecimal is not implemented");
    EXPECT_SQL_ERROR(view->getBigDecimal("id", 2), -2,
                     "ResultSet::getBigDecimal is not implemented");
    // Numbers outside the columns go to the base unchanged.
    EXPECT_SQL_ERROR(view->getInt(9), -5, "invalid column number (9) for ResultSet");
    view->release();
}

TEST_F(MapperTest, ASecondMapperForAColumnReplacesTheFirst) {
    int firstGone = 0;
    int secondGone = 0;
    auto* view = new ResultSetMapper(query(), new Doubling("price", &firstGone), nullptr);
    struct Negating : Doubling {
        using Doubling::Doubling;
        double mapDouble(double value) override { return -value; }
    };
    view->setMapper(new Negating("PRICE", &secondGone));
    EXPECT_EQ(1, firstGone);
    ASSERT_TRUE(view->next());
    EXPECT_EQ(-1.25, view->getDouble(2));
    view->release();
    EXPECT_EQ(1, secondGone);
}

TEST_F(MapperTest, ReferencesToTheBaseAndWhatTheViewOwns) {
    Kelvo::ResultSet* base = query();
    ASSERT_EQ(1, references(base));

    // A mapper naming no column: the base reference is given back, the
    // mapper and the filter stay the caller's.
    int mapperGone = 0;
    int filterGone = 0;
    auto mapper = std::make_unique<Doubling>("nope", &mapperGone);
    auto filter = std::make_unique<EvenIds>(&filterGone);
    EXPECT_SQL_ERROR(ResultSetMapper(base, mapper.get(), filter.get()), -5,
                     "invalid ResultSet column name \"nope\"");
    EXPECT_EQ(0, mapperGone);
    EXPECT_EQ(0, filterGone);
    EXPECT_EQ(1, references(base));

    // setMapper with an unknown name leaves the mapper with the caller too.
    auto* view = new ResultSetMapper(base, nullptr, filter.release());
    EXPECT_EQ(2, references(base));
    EXPECT_SQL_ERROR(view->setMapper(mapper.get()), -5, "invalid ResultSet column name \"nope\"");
    EXPECT_EQ(0, mapperGone);

    // The last release destroys the filter and gives back the base reference.
    view->addRef();
    EXPECT_EQ(1, view->release());
    EXPECT_EQ(0, view->release());
    EXPECT_EQ(1, filterGone);
    EXPECT_EQ(1, references(base));
}

TEST_F(MapperTest, ClosingTheViewClosesTheBase) {
    Kelvo::ResultSet* base = query();
    base->addRef();  // the close below gives back the reference shared with the connection
    auto* view = new ResultSetMapper(base, nullptr, nullptr);
    ASSERT_TRUE(view->next());
    view->close();
    EXPECT_FALSE(base->next());
    EXPECT_FALSE(view->next());
    view->release();
    EXPECT_EQ(1u, peer.requestCount("CloseResultSet"));
}

}  // namespace

namespace {

// A view needs a base: without one the process stops on the internal check.
TEST(MapperDeathTest, AViewWithoutABaseFailsTheInternalCheck) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ResultSetMapper(nullptr, nullptr, nullptr), ::testing::ExitedWithCode(127),
                "ResultSetMapper.cpp:[0-9]+: FAILED: base");
}

}  // namespace
