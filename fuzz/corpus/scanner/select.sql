SELECT a, 'it''s', N'x', [b]]c], `d`, "e" FROM t WHERE x NOT IN (1, 2.5, .5e-3, 0x1F) -- c
