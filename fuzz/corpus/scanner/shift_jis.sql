select '表''s', N'ソ', [余]]x], `伝`, {d '表'} /* 充 */ from t;
