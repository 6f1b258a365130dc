# Tests of the exports (text, dBase, spreadsheet, database, HTML, grid).
