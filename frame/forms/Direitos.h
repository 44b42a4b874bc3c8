#pragma once
// The user's rights on a form, as the host's package gives them for the
// session: a flag is set when the user lacks that right.

struct TDireitos {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

// One query of the package's three functions; its errors reach the caller.
TDireitos LeDireitos();
