#pragma once
// The outer pages of the wizard's page control, one per module and the
// country page, and the inner pages named by more than one handler.

enum OuterPage : int {
  kPageAdministrativo = 0,
  kPageContabilidad = 1,
  kPageNomina = 2,
  kPageFood = 3,
  kPageHotel = 4,
  kPageCountry = 5,
};

// The inner page of Administrativo that holds its period.
constexpr int kAdminPeriodPage = 2;
