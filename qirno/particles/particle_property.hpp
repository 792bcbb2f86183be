#pragma once

// The property columns of an emitter's particle grid: one row per particle,
// one column per property, every cell a real. Vectors take consecutive
// columns X, Y, Z; the rotation X, Y, Z, W (W the scalar part); the colour
// red, green, blue (0 to 255) and alpha (0 to 1). The two flags, IsAlive and
// HasCollided, hold 1 or 0 so that modules can multiply by them.
//
// The members are plain ints so that they index grid columns and name a
// property module's first column without casts.
struct QIRNO_EParticle {
    enum : int {
        // The particle's identifier; it moves with the particle when rows are
        // compacted, so the column always holds 0 to rows - 1 once each.
        Id = 0,
        IsAlive = 1,
        // Seconds since spawn.
        TimeAlive = 2,
        Health = 3,
        // Removed at the next update once at most 0 (tolerant).
        HealthLeft = 4,
        PositionX = 5,
        PositionY = 6,
        PositionZ = 7,
        // World units per second.
        VelocityX = 8,
        VelocityY = 9,
        VelocityZ = 10,
        // Gathered by the modules during the current update only.
        AccelerationX = 11,
        AccelerationY = 12,
        AccelerationZ = 13,
        Mass = 14,
        Drag = 15,
        // The factor on the reflected velocity after a terrain hit.
        Bounce = 16,
        // 1 when the particle collided during the current update.
        HasCollided = 17,
        AccelerationPrevX = 18,
        AccelerationPrevY = 19,
        AccelerationPrevZ = 20,
        RotationX = 21,
        RotationY = 22,
        RotationZ = 23,
        RotationW = 24,
        ScaleX = 25,
        ScaleY = 26,
        ScaleZ = 27,
        ColorR = 28,
        ColorG = 29,
        ColorB = 30,
        ColorA = 31,
        // The number of columns; not a column.
        SIZE = 32,
    };
};
