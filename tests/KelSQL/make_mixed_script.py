#!/usr/bin/env python3
"""Writes DIR/mixed.sql, a kelsql script of several types, NULLs, joins,
GROUP BY and 2500 rows, and DIR/expected.txt, what kelsql prints for it when
piped in, computed by running the same statements in SQLite (Python's
sqlite3). Rows are printed vertically, so each value is compared alone.

    python3 make_mixed_script.py DIR
"""
import os
import sqlite3
import sys

CITIES = ['Oslo', 'Lima', None, 'Kyoto', 'Porto']


def statements():
    yield 'set output vertical'
    yield ('create table customers (id integer primary key, name varchar(40), '
           'city varchar(40), score double);')
    yield ('create table orders (id integer, customer_id integer, amount bigint, '
           'note varchar(100));')
    for i in range(1, 21):
        city = CITIES[i % len(CITIES)]
        score = 'null' if i % 7 == 0 else '%s' % (i * 0.5 - 3)
        yield ("insert into customers values (%d, 'customer %02d', %s, %s);"
               % (i, i, "'%s'" % city if city else 'null', score))
    for i in range(1, 2501):
        note = 'null' if i % 11 == 0 else "'order %d'" % i
        yield ('insert into orders values (%d, %d, %d, %s);'
               % (i, i % 23 + 1, (i * 7919) % 100000 * 1000003, note))
    yield 'select count(*) from orders;'
    yield ('select c.name, count(o.id) as n, sum(o.amount) as total from customers c '
           'join orders o on o.customer_id = c.id group by c.name order by c.name;')
    yield 'select city, count(*) as n, max(score) as best from customers group by city order by city;'
    yield ('select c.id, c.name, o.id as order_id from customers c left join orders o '
           'on o.customer_id = c.id and o.id < 40 where c.id in (1, 2, 3, 21) order by c.id, o.id;')
    yield 'select id, customer_id, amount, note from orders order by id;'
    yield 'select * from customers where score is null order by id;'


def text(value):
    if value is None:
        return '<null>'
    if isinstance(value, float):
        return format(value, '.15g')
    return str(value)


def banner(n):
    number = str(n)
    b = len(number) + 7
    c = 40 - b // 2
    return '=' * c + ' Row #' + number + ' ' + '=' * max(0, 80 - c - b) + '\n'


def main():
    folder = sys.argv[1]
    db = sqlite3.connect(':memory:')
    out = []
    with open(os.path.join(folder, 'mixed.sql'), 'w') as script:
        for sql in statements():
            script.write(sql + '\n')
            out.append(sql + '\n')
            if sql.startswith('set '):
                continue
            cursor = db.execute(sql)
            if cursor.description is None:
                continue
            labels = [d[0] for d in cursor.description]
            rows = cursor.fetchall()
            for n, row in enumerate(rows, 1):
                out.append(banner(n))
                out.extend('%s: %s\n' % (label, text(v)) for label, v in zip(labels, row))
            if rows:
                out.append('\n')
    out.append('\n')  # the end of piped input
    with open(os.path.join(folder, 'expected.txt'), 'w') as expected:
        expected.write(''.join(out))


main()
