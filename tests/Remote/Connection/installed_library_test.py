"""Installs KelRemote into a temporary prefix, checks that it exports only the
public names, builds a small program against only the installed headers and
library (found through KelRemote.pc), and runs it against the test peer."""

import os
import re
import subprocess
import sys

from installed_library import SOURCE, InstallError, InstalledLibrary, library_dir, pkg_config_flags

sys.path.insert(0, os.path.join(SOURCE, "tests", "peer"))
from peerproc import PeerProcess  # noqa: E402

PROGRAM = r'''
#include <Kelvo/BatchUpdateException.h>
#include <Kelvo/CallableStatement.h>
#include <Kelvo/Connection.h>
#include <Kelvo/DatabaseMetaData.h>
#include <Kelvo/PreparedStatement.h>
#include <Kelvo/ResultSetMapper.h>
#include <cstdio>
#include <cstring>
#include <initializer_list>

static int fail(const char* what) { std::printf("FAIL %s\n", what); return 1; }

// An application's own mapper: the view's interfaces are usable from outside.
struct Shouting : GetMapper {
    Shouting() : GetMapper("TABLE_TYPE") {}
    const char* mapString(const char*) override { return "LOUD"; }
};

int main(int argc, char** argv)
{
    if (argc != 2)
        return fail("usage");
    Kelvo::Connection* unopened = createConnection();
    Kelvo::Connection* utf8 = Kelvo_createUtf8Connection();
    if (!unopened || !utf8 || std::strcmp(utf8->getActiveEncoding(), "UTF-8") != 0)
        return fail("unopened factories");
    Kelvo::Properties* properties = utf8->allocProperties();
    properties->putValue("user", "scott");
    properties->putValue("PASSWORD", "tiger");
    utf8->openDatabase(argv[1], properties);
    properties->release();
    utf8->ping();
    utf8->close();
    unopened->release();

    Kelvo::Connection* opened = getDatabaseConnection(argv[1], "scott", "tiger", 1, "schema", "APP");
    if (std::strcmp(opened->getSchema(), "APP") != 0)
        return fail("schema");
    opened->commit();
    Kelvo::DatabaseMetaData* meta = opened->getMetaData();
    if (std::strcmp(meta->getIdentifierQuoteString(), " ") != 0)
        return fail("identifier quote");
    Kelvo::ResultSet* base = meta->getTableTypes();
    Kelvo::ResultSet* types = new ResultSetMapper(base, new Shouting, nullptr);
    if (!types->next() || std::strcmp(types->getString(1), "LOUD") != 0)
        return fail("mapped table types");
    types->release();
    base->release();

    // A batch with a duplicate row: the batch exception is caught by its
    // interface outside the library.
    Kelvo::Statement* statement = opened->createStatement();
    statement->executeUpdate("create table pairs (id integer primary key, name varchar(10))");
    Kelvo::PreparedStatement* insert = opened->prepareStatement("insert into pairs values (?, ?)");
    for (int id : {1, 2, 1}) {
        insert->setInt(1, id);
        insert->setString(2, "x");
        insert->addBatch();
    }
    try {
        insert->executeBatch();
        return fail("duplicate row accepted");
    } catch (const Kelvo::BatchUpdateException& error) {
        if (error.getBatchSize() != 3 || error.getUpdateCount(0) != 1 || error.getUpdateCount(2) != -3)
            return fail("batch exception");
    }
    insert->close();
    Kelvo::CallableStatement* call = opened->prepareCall("call add_ints(?, ?, ?)");
    call->setInt(1, 2);
    call->setInt(2, 3);
    call->registerOutParameter(3, 4);
    call->execute();
    if (call->getInt(3) != 5 || call->wasNull())
        return fail("callable OUT parameter");
    call->close();
    statement->close();
    opened->close();
    try {
        Kelvo_getDatabaseConnection(argv[1], "scott", "wrong", 0);
        return fail("wrong password accepted");
    } catch (const Kelvo::SQLException& error) {
        if (error.getSqlcode() != -13)
            return fail(error.getText());
    }
    std::printf("OK\n");
    return 0;
}
'''

# The names of include/Kelvo, as nm -C prints them: the Kelvo:: interfaces,
# the mapper classes outside the namespace, and the C factories.
CLASSES = r"(Kelvo::|(GetMapper|RowFilter|ResultSetMapper)(::|$))"
PUBLIC = re.compile(r"(Kelvo_|((typeinfo|typeinfo name|vtable|VTT) for |(non-)?virtual thunk to )?"
                    + CLASSES + r"|(createConnection|createUtf8Connection|getDatabaseConnection)$)")


def private_exports(library):
    """The defined dynamic symbols that are not public names."""
    listing = subprocess.run(["nm", "-D", "--defined-only", "-C", library],
                             check=True, capture_output=True, text=True).stdout
    names = [line.split(" ", 2)[2] for line in listing.splitlines() if line.count(" ") >= 2]
    return [name for name in names if not PUBLIC.match(name)]


def main():
    library = InstalledLibrary()
    peer = None
    try:
        lib = library_dir(pkg_config_flags(library.prefix))
        if not os.path.islink(os.path.join(lib, "libKelRemote.so")) or \
                not os.path.exists(os.path.join(lib, "libKelRemote.so.0")):
            print("FAIL libKelRemote.so is not the link to the versioned library")
            return 1
        leaked = private_exports(os.path.join(lib, "libKelRemote.so"))
        for name in leaked:
            print("FAIL exported:", name)
        if leaked:
            return 1
        executable = library.compile(PROGRAM)
        peer = PeerProcess()
        result = subprocess.run([executable, "test@127.0.0.1:%d" % peer.broker_port],
                                capture_output=True, text=True, timeout=60)
        sys.stdout.write(result.stdout + result.stderr)
        if result.returncode != 0 or "OK" not in result.stdout:
            return 1
        if not peer.records(dir="request", name="Commit"):
            print("FAIL the peer saw no commit")
            return 1
        return 0
    except InstallError as error:
        print("FAIL", error)
        return 1
    finally:
        if peer is not None:
            peer.stop()
        library.remove()


if __name__ == "__main__":
    sys.exit(main())
