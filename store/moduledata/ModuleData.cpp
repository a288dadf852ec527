/*
 * Builds the folder paths of a country's templates and of the company data, and turns rows of
 * check boxes into 32-bit codes. Each row of kFoodBits and kHotelBits pairs a bit number with its
 * mask and a caption. ComposeBitSet joins the masks of the checked rows, and BitIsSet tests one
 * row's mask in a stored code.
 */
#include "store/moduledata/ModuleData.h"

#include "store/Paths.h"
#include "store/StoreError.h"

#include <array>

namespace q7 {

namespace {

// Each mask equals 1 shifted left by the bit number, for example bit 30 and 0x40000000. The
// highest bit used is 30, so a composed code is never negative.
constexpr std::array<CodeBit, 9> kFoodBits{{
    {30, 0x40000000u, "Familias", 1},
    {29, 0x20000000u, "SubFamilias", 2},
    {28, 0x10000000u, "Áreas de P&reparación", 5},
    {27, 0x08000000u, "Tamaños", 3},
    {26, 0x04000000u, "Descriptivos", 4},
    {25, 0x02000000u, "Productos", 7},
    {24, 0x01000000u, "Calendario", 6},
    {23, 0x00800000u, "Configuración de Pantallas", 9},
    {22, 0x00400000u, "Configuración de Menús", 8},
}};

// Bits 22 and 21 are not used here. Rows go from bit 23 straight to bit 20.
constexpr std::array<CodeBit, 10> kHotelBits{{
    {30, 0x40000000u, "Temporada :", 1},
    {29, 0x20000000u, "Tipo de Habitación :", 2},
    {28, 0x10000000u, "Habitaciones :", 3},
    {27, 0x08000000u, "Tipo de Tarifa :", 4},
    {26, 0x04000000u, "Ubicación de Habitación :", 5},
    {25, 0x02000000u, "Regímenes :", 6},
    {24, 0x01000000u, "Características de Habitación :", 7},
    {23, 0x00800000u, "Inventario :", 8},
    {20, 0x00100000u, "Empleados :", 9},
    {19, 0x00080000u, "Tareas :", 10},
}};

}  // namespace

QString CountryFolder(const QString &country) { return QString::fromUtf8(kCountryRootFolder) + country + u'/'; }

QString AdministrativoDataFolder(const QString &feDirDatos) {
  // Refuses a folder that is empty or only whitespace, rather than returning "/".
  if (feDirDatos.trimmed().isEmpty())
    throw StoreError(QStringLiteral("La carpeta de datos de la empresa (FE_DIRDATOS) está vacía"));
  return NormalizeSeparators(feDirDatos) + u'/';
}

std::span<const CodeBit> FoodCodeBits() { return kFoodBits; }
std::span<const CodeBit> HotelCodeBits() { return kHotelBits; }

const CodeBit *FindCodeBit(std::span<const CodeBit> bits, int bit) {
  for (const CodeBit &code : bits)
    if (code.bit == bit) return &code;
  return nullptr;
}

std::int32_t ComposeBitSet(std::span<const CodeBit> bits, const QList<bool> &states) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (static_cast<qsizetype>(i) < states.size() && states[static_cast<qsizetype>(i)]) value |= bits[i].value;
  return static_cast<std::int32_t>(value);
}

// The cast to unsigned lets a negative stored code be tested bit by bit.
bool BitIsSet(std::int32_t bitSet, const CodeBit &bit) { return (static_cast<std::uint32_t>(bitSet) & bit.value) != 0; }

}  // namespace q7
