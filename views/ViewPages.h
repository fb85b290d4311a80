#pragma once
// The page views the full edition's program supplies to the shell: the
// nineteen group pages (and the monitor and control panel).
class CKorvexApp;

void RegisterViewPages(CKorvexApp& app);
