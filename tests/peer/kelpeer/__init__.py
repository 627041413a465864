"""A loopback broker and transaction engine for tests, over SQLite."""
