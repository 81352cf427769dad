// Splat shader of the terrain. Each group of four splat textures is a weight
// map over the whole terrain (gBMapN, on the second coordinate pair) whose
// red, green and blue weigh three layer textures (gLMap3N to gLMap3N+2),
// tiled over the grid by the first pair times gTexScale. Two groups fit the
// device's eight texture units; they add up.
// the sun from gDirToSunW, scaled by gTimeOfDay, lights the sum. The pixel
// shader stays below version 3 so that the device's fog applies to it.

float4x4 gWVP;
float4x4 gW;
float4x4 gITV;
float4 gTexScale = {0.008, 0.008, 0.0, 0.0};
float4 gDirToSunW = {0.0, 1.0, 0.0, 0.0};
int gNumTex = 0;
float gTimeOfDay = 1.0;
float gWeatherVisibility = 1.0;

texture gBMap0;
texture gBMap1;
texture gLMap0;
texture gLMap1;
texture gLMap2;
texture gLMap3;
texture gLMap4;
texture gLMap5;


sampler sB0 = sampler_state { Texture = <gBMap0>; MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler sB1 = sampler_state { Texture = <gBMap1>; MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler sL0 = sampler_state { Texture = <gLMap0>; MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler sL1 = sampler_state { Texture = <gLMap1>; MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler sL2 = sampler_state { Texture = <gLMap2>; MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler sL3 = sampler_state { Texture = <gLMap3>; MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler sL4 = sampler_state { Texture = <gLMap4>; MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler sL5 = sampler_state { Texture = <gLMap5>; MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };

struct VS_IN {
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 grid : TEXCOORD0;
    float2 weights : TEXCOORD1;
};

struct VS_OUT {
    float4 position : POSITION;
    float4 light : COLOR0;
    float2 tiled : TEXCOORD0;
    float2 weights : TEXCOORD1;
};

VS_OUT vsTerrain(VS_IN i) {
    VS_OUT o;
    o.position = mul(float4(i.position, 1.0), gWVP);
    float3 normal = normalize(mul(float4(i.normal, 0.0), gW).xyz);
    float sun = saturate(dot(normal, normalize(gDirToSunW.xyz)));
    o.light = float4(sun * gTimeOfDay, sun * gTimeOfDay, sun * gTimeOfDay, 1.0);
    o.tiled = i.grid * gTexScale.xy;
    o.weights = i.weights;
    return o;
}

float3 group(sampler weights, sampler a, sampler b, sampler c, float2 w, float2 uv) {
    float3 k = tex2D(weights, w).rgb;
    return k.r * tex2D(a, uv).rgb + k.g * tex2D(b, uv).rgb + k.b * tex2D(c, uv).rgb;
}

struct PS_IN {
    float4 light : COLOR0;
    float2 tiled : TEXCOORD0;
    float2 weights : TEXCOORD1;
};

float4 psTerrain(PS_IN i) : COLOR {
    float3 colour = group(sB0, sL0, sL1, sL2, i.weights, i.tiled);
    if (gNumTex > 1) {
        colour += group(sB1, sL3, sL4, sL5, i.weights, i.tiled);
    }
    return float4(colour * i.light.rgb, 1.0);
}

technique Terrain_MultiTex {
    pass P0 {
        VertexShader = compile vs_2_0 vsTerrain();
        PixelShader = compile ps_2_0 psTerrain();
        CullMode = None;
    }
}
