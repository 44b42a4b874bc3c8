#pragma once
// The demo's data: a company with its logo and its configuration. Later
// jobs of the demo add theirs here.

class THostDatabase;

void FillDemoData(THostDatabase& db);
