/*
 * Keeps the graphics controller's registers; indexes 9 to 15 can be selected but hold nothing, and
 * each stored data write is followed by VideoAccessChanged.
 */
#include "platform/graphics_controller.h"

#include "platform/video_memory.h"

GraphicsControllerState GraphicsController;

void GraphicsControllerWriteIndex(uint8_t value) { GraphicsController.index = value & 0x0F; }

void GraphicsControllerWriteData(uint8_t value) {
  if (GraphicsController.index > 8) return;
  GraphicsController.regs[GraphicsController.index] = value;
  VideoAccessChanged();
}

uint8_t GraphicsControllerReadData() {
  return GraphicsController.index <= 8 ? GraphicsController.regs[GraphicsController.index] : 0xFF;
}
