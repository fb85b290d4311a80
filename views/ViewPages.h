#pragma once
// The page views the full edition's program supplies to the shell: the
// nineteen group pages, the monitor and the control panel, each made with
// the context of the application they show.
class CKorvexApp;
struct ViewContext;

// The context of a started application: its main frame as the host, its
// engine and the engine's tables.
ViewContext MakeViewContext(CKorvexApp& app);

void RegisterViewPages(CKorvexApp& app);
