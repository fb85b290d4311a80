#pragma once
// The working views that the full edition's page templates make.
class CKorvexApp;

// Supplies the application with the page views of the working views.
void RegisterViewPages(CKorvexApp& app);
